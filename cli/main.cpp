// kelvora-cli: the terminal front end over the same core as the desktop program.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"

namespace {

// The stream is a parameter because help that was asked for goes to standard output, while usage
// shown after a mistake goes to standard error. The exit codes listed here are a promise to
// scripts, so they must change together with the commands that return them.
void Usage(std::ostream& out) {
    out << "usage: kelvora-cli COMMAND [options]\n"
           "\n"
           "commands:\n"
           "  list [--json]             the disks with bus, controller, engine and identity\n"
           "  scan DEV --mode verify|read|butterfly|erase [--start LBA] [--count N] [--block N]\n"
           "       [--report FILE] [--yes-erase-all-data-on DEV]\n"
           "                            surface test (exit 0 clean, 4 bad blocks, 5 stopped, 6 stopped\n"
           "                            after finding bad blocks, 1 failed or report not written;\n"
           "                            Ctrl+C stops, a second one ends at once)\n"
           "  identify DEV [--json] [--xml FILE] [--html FILE]\n"
           "                            every identity field and flag of one disk, and its transport;\n"
           "                            the files hold the ATA or SCSI identity report\n"
           "  smart DEV [--json] [--xml FILE] [--html FILE]\n"
           "                            the SMART attribute report: names, values, raw values, states\n"
           "                            (yellow, RED), temperature and verdict; the log pages of a SCSI disk\n"
           "  smart DEV --raw           hex dumps of the SMART data and threshold sectors (NVMe: the health log)\n"
           "  smart --all --prometheus FILE\n"
           "                            every drive's health (attributes, temperature, verdict, NVMe\n"
           "                            health) as Prometheus metrics, written atomically\n"
           "  defects DEV --grown|--primary [--physical] [--json] [--xml FILE] [--html FILE]\n"
           "                            a SCSI disk's grown or primary defect list, by block address\n"
           "                            or (--physical) by cylinder, head and sector\n"
           "  features DEV [--aam N] [--apm N] [--pm N] [--spindown] [--spinup]\n"
           "                            acoustic level (0: off), power level (0: off), standby timer\n"
           "                            (0-253), spindle stop and start; in the order given\n"
           "  selftest DEV --short|--extended|--conveyance|--abort\n"
           "                            runs the drive's own SMART self-test with its progress (exit 0\n"
           "                            passed, 1 not run, 4 failed, 5 aborted; Ctrl+C aborts it), or\n"
           "                            aborts the self-test the drive runs\n"
           "  temp DEV [--watch SECONDS] the drive's temperatures; with --watch, again every SECONDS\n"
           "\n"
           "common options:\n"
           "  --sim FILE                simulated drives described in FILE instead of the machine's\n"
           "  --settings FILE           settings file (default: main.ini in res/ beside the program,\n"
           "                            else in ~/.config/kelvora)\n"
           "  --loop                    list loop devices too (for testing)\n"
           "  --verbose                 show start-up statuses\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Skips argv[0], the program's own name, so args[0] is the first word the user typed.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Has to run before args[0] is read as the command. RunTemp, for one, refuses any option it
    // does not know, so a common option still in args would end there as an unexpected argument.
    const auto session = kv::cli::TakeSessionOptions(args);
    // The empty test comes first, since args[0] does not exist in an empty list.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(args.empty() ? std::cerr : std::cout);
        // Running without a command is a usage error and gives 2; a request for help gives 0.
        return args.empty() ? 2 : 0;
    }
    // A copy and not a reference: the erase below shifts the list, and a reference would then name
    // the next argument.
    const std::string command = args[0];
    // The handlers get only what follows the command: "temp DEV --watch 5" reaches RunTemp as DEV,
    // --watch and 5.
    args.erase(args.begin());
    // Names must match exactly, case included, and the handler's result becomes the exit status. A
    // new command needs a line here and an entry in Usage, as nothing ties the two together.
    if (command == "list") return kv::cli::RunList(args, session);
    if (command == "scan") return kv::cli::RunScan(args, session);
    if (command == "identify") return kv::cli::RunIdentify(args, session);
    if (command == "smart") return kv::cli::RunSmart(args, session);
    if (command == "features") return kv::cli::RunFeatures(args, session);
    if (command == "selftest") return kv::cli::RunSelfTest(args, session);
    if (command == "defects") return kv::cli::RunDefects(args, session);
    if (command == "temp") return kv::cli::RunTemp(args, session);
    // The message comes before the long usage text and gives the word that was not recognised. The
    // result is 2, as for RunTemp's argument errors, which keeps a mistyped command apart from one
    // that ran and failed with 1.
    std::cerr << "kelvora-cli: unknown command '" << command << "'\n";
    Usage(std::cerr);
    return 2;
}
