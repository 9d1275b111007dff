// Sense data as a target, a SCSI layer or a bridge may send it, read as the
// answer to a plain command and to an ATA PASS-THROUGH. The sense lies in a
// buffer of exactly the input's length, so a read past it is caught; what
// lies past the sense's own length must change nothing.
#include <algorithm>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/ScsiSense.h"

using namespace kv;
using platform::DecodedSense;
using platform::SenseFormat;
using platform::SenseOf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> sense(data, data + size);
    // The header's eight bytes, then as many as the additional length says.
    const size_t own = size < 8 ? size : std::min<size_t>(size, 8 + data[7]);
    const std::vector<uint8_t> cut(data, data + own);
    for (const SenseOf of : {SenseOf::Command, SenseOf::AtaPassThrough}) {
        const DecodedSense d = platform::DecodeSense(sense, of);
        fuzz::Expect(d == platform::DecodeSense(cut, of));
        fuzz::Expect(d.key < 16);
        fuzz::Expect(d.Returned() == (size > 0 && data[0] != 0));
        if (!d.Known()) fuzz::Expect(d.Packed() == 0 && !d.information && !d.ataRegisters);
        if (of == SenseOf::Command && d.format == SenseFormat::Fixed) fuzz::Expect(!d.ataRegisters);
    }
    return 0;
}
