/*
 * Builds the SMART report by walking the attribute records once and adding a main row for each.
 * The handling for hard disks or solid-state drives then marks that row, rewrites some of its
 * texts or adds extra temperature rows. On solid-state drives the same pass gathers counters in
 * TGathered, which AddSsdFeatures turns into features after the last record. SmartVerdict later
 * reads the colour markers back from the finished report, while SmartTemperature works on the raw
 * sector alone.
 */
#include "reports/SmartReport.h"

#include <cstdio>

#include "disk/SmartSector.h"
#include "reports/AttributeNames.h"
#include "reports/FlashChips.h"
#include "reports/ModelVendor.h"
#include "reports/SsdController.h"

namespace kv::reports {

namespace {

// The precision sets a minimum number of digits and cuts nothing off: 5 becomes "005" and 1000
// stays "1000".
std::string D3(unsigned v) {
    char s[16];
    std::snprintf(s, sizeof s, "%.3u", v);
    return s;
}
std::string D2(int v) {
    char s[16];
    std::snprintf(s, sizeof s, "%.2d", v);
    return s;
}
std::string D5(unsigned v) {
    char s[16];
    std::snprintf(s, sizeof s, "%.5u", v);
    return s;
}
std::string H(uint8_t v) {
    char s[4];
    std::snprintf(s, sizeof s, "%02X", v);
    return s;
}

// What the rows gather for the SSD features.
struct TGathered {
    // Zero stands for "not seen" in these counters: AddSsdFeatures leaves out what is zero, or
    // uses a default for maximumPECount.
    uint64_t powerOnHours = 0;
    uint64_t averageEraseCount = 0;
    uint64_t maximumPECount = 0;
    uint64_t maximumEraseCount = 0;
    uint64_t goodBlocksCount = 0;
    uint64_t freeSystemBlocksCount = 0;
    unsigned channels = 0;
    unsigned banks = 0;
    std::string firmwareDate;
    uint8_t flashId[8] = {};
};

// Bytes b[first] .. b[last] of a record, b[first] most significant.
uint64_t BigEndian(const uint8_t* b, int first, int last) {
    uint64_t v = 0;
    for (int i = first; i <= last; ++i) v = v << 8 | b[i];
    return v;
}

// Holds the record being handled in fB and fThreshold, so the private row methods work only from
// within AddRecord. All records must be added before AddSsdFeatures is called, because the
// features combine values from different attributes.
class TSmartRows {
public:
    // Both arguments are kept by reference and must outlive this object. The controller is
    // detected from the whole sector up front, since the meaning of a record's bytes depends on
    // it.
    TSmartRows(const TSmartInput& in, TReportElement& smart)
        : fIn(in),
          fSmart(smart),
          fVendor(DetectModelVendor(in.model, in.isSSD)),
          fController(in.isSSD ? DetectSsdController(in.data) : "UNKNOWN") {}

    // The main row must come first: the handlers reach it through LastRow.
    void AddRecord(size_t i) {
        const smart::Attribute a = smart::RecordAt(fIn.data, i);
        fB = a.bytes;
        fThreshold = smart::ThresholdAt(fIn.thresholds, i);
        AddMainRow();
        if (fIn.isSSD)
            SolidStateHandling();
        else
            HardDiskHandling();
    }

    void AddSsdFeatures(TReportElement& ssd) const;

private:
    const TSmartInput& fIn;
    TReportElement& fSmart;
    const std::string fVendor;
    const std::string fController;
    TGathered fGot;
    // Byte 0 is the attribute number, 3 the value, 4 the worst value, and the raw bytes start at
    // 5, lowest first.
    const uint8_t* fB = nullptr;
    uint8_t fThreshold = 0;

    bool Controller(const char* c) const { return fController == c; }
    // A threshold of 0 means the attribute can never fail.
    bool AtOrBelowThreshold() const { return fThreshold != 0 && fB[3] <= fThreshold; }
    // After AddExtraRow this is the extra row, no longer the main one.
    TReportElement& LastRow() { return fSmart.children.back(); }

    // Prints the raw bytes from highest to lowest, with a dash before the low 16 bits: a raw value
    // of 100 gives "0000000000-0064".
    std::string RawText() const {
        std::string raw;
        for (int k = 11; k >= 7; --k) raw += H(fB[k]);
        return raw + "-" + H(fB[6]) + H(fB[5]);
    }

    void AddMainRow() {
        TReportElement& row = fSmart.Add("Property");
        row.Set("Num", D3(fB[0]));
        row.Set("Attribute", AttributeName(fB[0], fVendor, fController, fIn.isSSD));
        std::string value = D3(fB[3]), worst = D3(fB[4]), raw = RawText();
        // For this controller bytes 3 and 4 are shown as the low end of the raw number, not as
        // value and worst.
        if (fIn.isSSD && Controller("INDILINX")) {
            value = worst = "n/a";
            raw += H(fB[4]) + H(fB[3]);
        } else if (fIn.isSSD && Controller("JMICRON")) {
            // Only these three attributes keep a worst value with this controller; for the others
            // byte 4 is appended to the raw text.
            if (fB[0] == 9 || fB[0] == 12 || fB[0] == 194)
                worst = D3(fB[4]);
            else {
                worst = "n/a";
                raw += H(fB[4]);
            }
        }
        row.Set("Value", value);
        row.Set("Worst", worst);
        row.Set("Raw", raw);
        row.Set("Threshold", D3(fThreshold));
    }

    // Repeats the number, value, worst and threshold of the current record, so an extra row
    // differs from its main row in name and raw text. It marks itself red at the threshold because
    // later marking reaches only the last row.
    void AddExtraRow(const std::string& attribute, const std::string& raw) {
        TReportElement& row = fSmart.Add("Property");
        row.Set("Num", D3(fB[0]));
        row.Set("Attribute", attribute);
        row.Set("Value", D3(fB[3]));
        row.Set("Worst", D3(fB[4]));
        row.Set("Raw", raw);
        row.Set("Threshold", D3(fThreshold));
        if (AtOrBelowThreshold()) row.Set("Image", kRed);
    }

    // The current temperature on the main row, its state, then the extremes.
    enum class TExtremes { None, Airflow, AirflowMaximum, CaseHistory };
    void TemperatureRows(TExtremes extremes) {
        // The main row is finished before any extra row is added, and its name is copied for use
        // in theirs.
        TReportElement& main = LastRow();
        const std::string name = main.Get("Attribute");
        main.Set("Raw", D2(fB[5]) + " C        ");
        // The checks run from mild to severe, so the later marker wins: 45 sets none, 50 yellow
        // and 56 red. A value at or below the threshold turns the row red at any temperature.
        if (fB[5] > 45) main.Set("Image", kYellow);
        if (fB[5] > 55) main.Set("Image", kRed);
        if (AtOrBelowThreshold()) main.Set("Image", kRed);
        // The two extremes may come in either order, so the larger one is named the maximum. With
        // 41 in byte 7 and 19 in byte 8, byte 7 becomes the "Maximum" row.
        const bool maxFirst = fB[8] < fB[7];
        switch (extremes) {
            case TExtremes::None: break;
            case TExtremes::Airflow:
            case TExtremes::AirflowMaximum:
                if (fB[7] != 0) AddExtraRow(name + (maxFirst ? " Maximum" : " Minimum"), D2(fB[7]) + " C");
                if (fB[8] != 0) AddExtraRow(name + (maxFirst ? " Minimum" : " Maximum"), D2(fB[8]) + " C");
                if (fB[9] != 0) {
                    // Low byte first: 2 in byte 9 and 1 in byte 10 give 258. The mode decides
                    // whether the number is shown as a count or as a temperature.
                    const int count = fB[9] + 256 * fB[10];
                    if (extremes == TExtremes::Airflow)
                        AddExtraRow("Airflow Overheated Count", D2(count));
                    else
                        AddExtraRow("Airflow Maximum", D2(count) + " C");
                }
                break;
            case TExtremes::CaseHistory:
                if (fB[9] == 0) break;
                {
                    // Byte 9 is named by comparing it with the current temperature: 20 against a
                    // current 35 is the minimum, and the other extreme then gets the opposite
                    // name.
                    const bool minFirst = fB[9] < fB[5];
                    AddExtraRow(name + (minFirst ? " Minimum" : " Maximum"), D2(fB[9]) + " C");
                    // Without a reading in byte 7 the other extreme is derived from the worst
                    // value: 62 gives 38 C.
                    const int other = fB[7] != 0 ? fB[7] : 100 - fB[4];
                    AddExtraRow(name + (minFirst ? " Maximum" : " Minimum"), D2(other) + " C");
                }
                break;
        }
    }

    void HardDiskHandling() {
        switch (fB[0]) {
            case 190: TemperatureRows(TExtremes::Airflow); break;
            case 194: TemperatureRows(TExtremes::CaseHistory); break;
            case 231: TemperatureRows(TExtremes::None); break;
            // Only the low 16 bits of the raw value are tested for these attributes.
            case 5:
            case 183:
            case 196:
            case 197:
            case 198:
            case 199:
            case 221:
            case 254:
                // Any reallocated, pending or error event is worth a look.
                if (fB[5] != 0 || fB[6] != 0) LastRow().Set("Image", kYellow);
                break;
            default: break;
        }
        // Comes last so that red replaces a yellow set above. For temperatures the last row may be
        // an extra one; TemperatureRows has already marked the main row.
        if (AtOrBelowThreshold()) LastRow().Set("Image", kRed);
    }

    // Remaining-life percentage in the value: red at 10% or less, yellow below 50%.
    void LifePercentage() {
        TReportElement& row = LastRow();
        if (fB[3] <= 10)
            row.Set("Image", kRed);
        else if (fB[3] < 50)
            row.Set("Image", kYellow);
        // Replaces the three-digit text of the main row: 7 reads "7%" instead of "007".
        row.Set("Value", std::to_string(fB[3]) + "%");
    }

    // Marks the main row or stores counters in fGot, mostly depending on the controller, because
    // the same attribute number carries different data from one controller to another.
    void SolidStateHandling() {
        // Either the model name or the attribute set is enough to treat the drive as Intel.
        const bool intel = fVendor == "INTEL" || Controller("INTEL");
        switch (fB[0]) {
            case 9:
                // The hours occupy different bytes of the record depending on the controller.
                fGot.powerOnHours = Controller("INDILINX")    ? smart::Attribute{fB}.RecordBytes(10, 3)
                                    : Controller("SANDFORCE") ? smart::Attribute{fB}.RecordBytes(8, 5)
                                                              : smart::Attribute{fB}.RecordBytes(10, 5);
                break;
            // The record holds a total, which is spread over units of 2,000,000 sectors. With
            // 500,000,000 sectors there are 250 units, so a total of 50,000 gives an average of
            // 200.
            case 100:
                // Below 2,000,000 sectors there is no whole unit to divide by.
                if (Controller("SANDFORCE") && fIn.LBA / 2000000 > 0)
                    fGot.averageEraseCount =
                        smart::Attribute{fB}.RecordBytes(10, 5) / static_cast<uint64_t>(fIn.LBA / 2000000);
                break;
            case 190:
                if (Controller("SAMSUNG")) TemperatureRows(TExtremes::Airflow);
                break;
            case 194:
                if (Controller("CRUCIAL") || Controller("PHISON")) TemperatureRows(TExtremes::AirflowMaximum);
                break;
            case 204:
                if (fB[3] != 0) LastRow().Set("Image", kRed);
                break;
            case 205:
                // Here the value is a 24-bit number in bytes 3 to 5, lowest first, and the usual
                // one-byte text is replaced: 16, 39 and 0 give 256 * 39 + 16 = 10000.
                LastRow().Set("Value", D5(65536u * fB[5] + 256u * fB[4] + fB[3]));
                fGot.maximumPECount = smart::Attribute{fB}.RecordBytes(10, 3);
                break;
            case 208:
                if (Controller("INDILINX")) fGot.averageEraseCount = smart::Attribute{fB}.RecordBytes(10, 3);
                break;
            case 209: LifePercentage(); break;
            case 229:
                if (Controller("JMICRON"))
                    for (int k = 0; k < 8; ++k) fGot.flashId[k] = fB[4 + k];
                break;
            case 232:
                if (intel) LifePercentage();
                if (Controller("JMICRON")) {
                    // Cleared first so that a repeated record replaces the date and does not
                    // extend it. At most six characters are taken, and a zero byte ends the text
                    // early.
                    fGot.firmwareDate.clear();
                    for (int k = 4; k <= 9 && fB[k] != 0; ++k) fGot.firmwareDate += static_cast<char>(fB[k]);
                    fGot.channels = fB[10];
                    fGot.banks = fB[11];
                }
                break;
            case 233:
                if (intel) LifePercentage();
                break;
            case 234:
                if (Controller("JMICRON")) {
                    // These multi-byte counts are stored highest byte first: 00 01 2C gives 300.
                    fGot.averageEraseCount = BigEndian(fB, 4, 6);
                    fGot.maximumEraseCount = BigEndian(fB, 7, 9);
                }
                break;
            case 235:
                if (Controller("JMICRON")) {
                    fGot.goodBlocksCount = BigEndian(fB, 4, 6);
                    fGot.freeSystemBlocksCount = 256u * fB[7] + fB[8];
                }
                break;
            default: break;
        }
    }
};

const char* FlashVendor(uint8_t maker) {
    switch (maker) {
        case 0x2C: return "Micron";
        case 0xEC: return "Samsung";
        case 0x98: return "Toshiba";
        case 0xAD: return "Hynix";
        case 0x89: return "Intel";
        default: return "Unknown";
    }
}

void AddFeature(TReportElement& ssd, const std::string& name, const std::string& value) {
    TReportElement& f = ssd.Add("Feature");
    f.Set("Name", name);
    f.Set("Value", value);
}

void TSmartRows::AddSsdFeatures(TReportElement& ssd) const {
    std::string detected = fController;
    for (size_t k = 1; k < detected.size(); ++k) detected[k] = static_cast<char>(detected[k] - 'A' + 'a');
    AddFeature(ssd, "Detected Vendor", detected);

    // The default stands in when attribute 205 gave no limit, and it also keeps the division below
    // from dividing by zero.
    const uint64_t maximumPE = fGot.maximumPECount != 0 ? fGot.maximumPECount : 100000;
    if (fGot.powerOnHours != 0 && fGot.averageEraseCount != 0) {
        double used = static_cast<double>(fGot.averageEraseCount) * 100.0 / static_cast<double>(maximumPE);
        if (used == 0) used = 0.000001;
        // Assumes wear goes on at the rate seen so far. An average of 200 out of 10000 is 2% used,
        // so 100 / 2 - 1 = 49 times the hours run remain; after 1440 hours that is 70560 hours, or
        // 98.0 months of 720 hours.
        const double hours = (100.0 / used - 1.0) * static_cast<double>(fGot.powerOnHours);
        char months[64];
        std::snprintf(months, sizeof months, "%.1f months", hours / 720.0);
        AddFeature(ssd, "Estimated T.E.C. in", months);
    }
    // The remaining features rest on attributes that are gathered for this controller only.
    if (!Controller("JMICRON")) return;
    // The chip id is taken from index 1 on: that byte selects the maker, and bytes 1 to 5 form the
    // ten-digit hex key for the flash table.
    AddFeature(ssd, "Flash Chips Vendor", FlashVendor(fGot.flashId[1]));
    std::string id;
    for (int k = 1; k <= 5; ++k) id += H(fGot.flashId[k]);
    const TFlashRec chip = LookupFlashChip(fIn.flashTablePath, id);
    AddFeature(ssd, "Flash Chips Type", chip.fType);
    AddFeature(ssd, "Flash Chips", chip.fChips);
    if (fGot.channels != 0) AddFeature(ssd, "Number of channels", std::to_string(fGot.channels));
    if (fGot.banks != 0) AddFeature(ssd, "Number of banks", std::to_string(fGot.banks));
    // Only a full six-character date can be split into pairs: "100315" gives Year:10 Month:03
    // Day:15.
    if (fGot.firmwareDate.size() == 6)
        AddFeature(ssd, "Firmware Date",
                   "Year:" + fGot.firmwareDate.substr(0, 2) + " Month:" + fGot.firmwareDate.substr(2, 2) +
                       " Day:" + fGot.firmwareDate.substr(4, 2));
    const std::pair<const char*, uint64_t> counts[] = {
        {"Average Erase Count", fGot.averageEraseCount},
        {"Maximum Erase Count", fGot.maximumEraseCount},
        {"Good Blocks Count", fGot.goodBlocksCount},
        {"Free System Blocks Count", fGot.freeSystemBlocksCount},
    };
    for (const auto& [name, value] : counts)
        if (value != 0) AddFeature(ssd, name, std::to_string(value));
}

}  // namespace

TReportElement BuildSmartReport(const TReportHead& head, const TSmartInput& in) {
    TReportElement root = MakeReportRoot(head, TReportKind::AtaSmart);
    // rows keeps a reference to the first child of root, so the SSD element is added to root only
    // after all records are in.
    TSmartRows rows(in, root.children.front());
    const size_t count = smart::AttributeCount(in.data);
    for (size_t i = 0; i < count; ++i) rows.AddRecord(i);
    if (in.isSSD) rows.AddSsdFeatures(root.Add("SSD"));
    return root;
}

const char* VerdictText(TVerdict v) {
    switch (v) {
        case TVerdict::Red: return "red";
        case TVerdict::Yellow: return "yellow";
        default: return "good";
    }
}

// Looks at the rows two levels below the root. The first red one settles the answer, while a
// yellow one is only remembered because a red one may still follow.
TVerdict SmartVerdict(const TReportElement& report) {
    TVerdict worst = TVerdict::Good;
    for (const auto& body : report.children)
        for (const auto& row : body.children) {
            const std::string image = row.Get("Image");
            if (image == kRed) return TVerdict::Red;
            if (image == kYellow) worst = TVerdict::Yellow;
        }
    return worst;
}

std::optional<int> SmartTemperature(const uint8_t* data) {
    for (uint8_t id : {194, 231, 190}) {
        const smart::Attribute a = smart::FindAttribute(data, id);
        // A zero reading counts as absent and the search goes on: with 0 in attribute 194 and 36
        // in 231 the answer is 36.
        if (a.bytes && a.RawByte(0) != 0) return a.RawByte(0);
    }
    return std::nullopt;
}

}  // namespace kv::reports
