// Every text the update checker shows or logs, in one place.
#pragma once

namespace kv::update::text {

// Error texts; most begin with the component's ErrorMessage.
inline constexpr const char* kCreateSubBackup = " trying to create the sub backup folder!";
// Unlike its neighbours this has no closing mark, so a file name can follow; the caller has to put
// a space between.
inline constexpr const char* kFileCopyError = " trying to copy the file";
inline constexpr const char* kXmlError = " trying to parse the XML file!";
inline constexpr const char* kFileNotExist = " trying to locate the source folder!";
inline constexpr const char* kCreateFolder = " trying to create the folder!";
inline constexpr const char* kLocateCurrentVersion = " trying to locate the current version number!";
inline constexpr const char* kDownloadInfo = " downloading the update Info file!";
inline constexpr const char* kDownloadFiles = " downloading the updates!";
inline constexpr const char* kUpdateVersion = " trying to locate the update version number!";
// This is a whole sentence, not the tail of one, so it reads properly only without the
// ErrorMessage prefix.
inline constexpr const char* kBusy = "Update procedure is running. Please wait";
inline constexpr const char* kDelete = " trying to delete the file !";
// This too stands alone: it reports the outcome of the check, while the fragments above say which
// step failed.
inline constexpr const char* kErrorFound = "Updates checking was canceled (An error has been found).";
inline constexpr const char* kSecurityAlert = "Security Alert!! ";
// There is no leading space here. After kDefaultErrorMessage it reads "An error occurred while
// trying to match the application details...", with the space coming from the prefix.
inline constexpr const char* kMatch = "trying to match the application details with the remote web site details!";

// Success texts.
inline constexpr const char* kUpToDate = "Your application is up to date.";
// The trailing space is part of the text, so a name can be appended directly.
inline constexpr const char* kNewUpdateFor = "A new update is available for: ";
inline constexpr const char* kChecking = "Checking for Updates";

// Defaults of the component.
inline constexpr const char* kDefaultInfoFile = "Update.xml";
// This is the first half of a sentence and ends in a space; whatever is joined to it must continue
// "while", as in "trying to" or "downloading".
inline constexpr const char* kDefaultErrorMessage = "An error occurred while ";
inline constexpr const char* kDefaultAbortMessage = "Aborted! (User request).";
inline constexpr const char* kDefaultSuccess = "Update is done.";
inline constexpr const char* kAbout = "Application Updater";

// Statuses and log entries of a run.
inline constexpr const char* kStopped = "Stopped (User Request).";
inline constexpr const char* kRunning = "Updater is running... ";
inline constexpr const char* kInitializing = "Initializing the updater.";
inline constexpr const char* kUpdatingControls = "Updating Application Controls";
inline constexpr const char* kStartFileNames = "Start processing file names. ";
inline constexpr const char* kFinishedFileNames = "Finished processing file names.";
inline constexpr const char* kNoNewUpdates = "There are no new available updates. ";
inline constexpr const char* kXmlInformation = "XML Information: ";
// The folder name goes between this and kFolderExistsSuffix, giving "Checking if folder Backup
// exists. --> OK." The suffix already states the result, so the pair fits only a folder that was
// found.
inline constexpr const char* kFolderExistsPrefix = "Checking if folder ";
inline constexpr const char* kFolderExistsSuffix = " exists. --> OK.";
// One start serves two endings: with kFolderSuffix it gives "Creating Backup folder.", and with
// kFolderOkSuffix "Creating Backup folder. --> OK.", which also reports success.
inline constexpr const char* kCreating = "Creating ";
inline constexpr const char* kFolderSuffix = " folder.";
inline constexpr const char* kFolderOkSuffix = " folder. --> OK.";
// With kFolderSuffix this gives "Error Creating Backup folder."; kFolderOkSuffix would contradict
// it.
inline constexpr const char* kErrorCreating = "Error Creating ";
// The closing space lets kRestartQuestion follow on the same line.
inline constexpr const char* kNeedRestart = "Some of the updates require a restart. ";
// The text names two buttons, "Yes" and "Abort", so a dialog showing it has to offer those
// captions, and a change to either must be made in both places.
inline constexpr const char* kRestartQuestion =
    "Press \"Yes\" to restart now, or press \"Abort\" to run the updates checking later.";
inline constexpr const char* kFileDeleted = "File deleted: ";
inline constexpr const char* kFolderDeleted = "Folder deleted: ";
inline constexpr const char* kOpenFolder = "Open folder : ";
inline constexpr const char* kMailing = "Mailing Error Report.... Hold On.";
inline constexpr const char* kMailSubject = "Updater Error Report";
inline constexpr const char* kCleaning = "Cleaning unnecessary files. ";
inline constexpr const char* kLogFileError = "Unable to create error log file: ";

// Reading the description.
inline constexpr const char* kStartDownloadXml = "Start downloading xml remote file.";
// The lower-case start makes this a fragment that can complete kDefaultErrorMessage, unlike the
// log entries around it.
inline constexpr const char* kLocateWebInfo = "trying to locate the web info file.";
inline constexpr const char* kStartScanning = "Start Scanning ";
inline constexpr const char* kParsingHead = "Parsing XML Head section";
// Unlike kDataSection, this has no leading space, so text placed before it must bring its own.
inline constexpr const char* kHeadSection = "(XML Head Section)";
inline constexpr const char* kDataSection = " (XML Data Section)";
inline constexpr const char* kParsingTag = "Parsing XML tag: ";
inline constexpr const char* kParsingData = "Parsing XML data";
inline constexpr const char* kErrorParsingData = "Error parsing XML data";
// With kMatchingTo this frames the two compared values, as in "Matching details: A to B"; the
// spaces around "to" are in the constant.
inline constexpr const char* kMatchingDetails = "Matching details: ";
inline constexpr const char* kMatchingTo = " to ";
inline constexpr const char* kNoMatch = "Result: No match found!";
inline constexpr const char* kMatchFound = "Result: MATCH.";
// The section's name goes between this and kSection: "...in the update XML file in the Head
// section".
inline constexpr const char* kXmlFileError = "An error has been found in the update XML file in the ";
inline constexpr const char* kSection = " section";
inline constexpr const char* kAddingFiles = "Adding files into the update list: ";
inline constexpr const char* kAddingRestartFiles = "Adding files which require restart into the update list: ";
// The description's signature and the files' digests.
inline constexpr const char* kSignatureSuffix = ".sig";
inline constexpr const char* kBadSignature = "The signature of the update Info file is not valid: ";
inline constexpr const char* kRefusedFile = "A file entry is refused (its name, destination or SHA256): ";
inline constexpr const char* kBadDigest = "The file does not match its SHA-256 in the update Info file: ";
// The download code appends the address directly, both when it refuses the given address and when
// redirects end at one that is not https. It reads the text as Latin-1, so keep it ASCII: a UTF-8
// accent would turn into two wrong characters.
inline constexpr const char* kHttpsOnly = "Only https:// addresses are used: ";

// Versions.
inline constexpr const char* kNewMajor = "New Major Version: ";
inline constexpr const char* kAppMajor = "App Major Version: ";
inline constexpr const char* kNewMinor = "New Minor Version: ";
inline constexpr const char* kAppMinor = "App Minor Version: ";
inline constexpr const char* kNewRelease = "New Release Version: ";
inline constexpr const char* kAppRelease = "App Release Version: ";
inline constexpr const char* kNewBuild = "New Build Version: ";
inline constexpr const char* kAppBuild = "App Build Version: ";

// Update information text.
inline constexpr const char* kUpdateBy = "An update is available by: ";
inline constexpr const char* kAuthor = "Author:  ";
inline constexpr const char* kCompany = "Company:  ";
inline constexpr const char* kEmail = "Email:  ";
inline constexpr const char* kUpdateChanges = "Update Changes: ";
inline constexpr const char* kFilesList = "The files that will be updated are: ";
// The name goes between this and kOrAbort, which bring the spaces on both sides: Press "OK" to
// update Demo or press "Abort". Here too the words must match the button captions.
inline constexpr const char* kPressOk = "Press \"OK\" to update ";
inline constexpr const char* kOrAbort = " or press \"Abort\".";
// A program from a system package: the package manager installs.
inline constexpr const char* kByPackageManager = "Install it with the system's package manager.";

// Downloads.
inline constexpr const char* kFileName = "File name: ";
// Four parts around two names make one entry: "File name: a.dll already exists in Backup folder.
// (OverWriting.)", starting with kFileName and ending with kOverwriting.
inline constexpr const char* kAlreadyExistsIn = " already exists in ";
inline constexpr const char* kOverwriting = " folder. (OverWriting.)";
inline constexpr const char* kTryingToDownload = "Trying to download: ";
inline constexpr const char* kDestination = "Destination: ";
// Alone with a file name this announces a download; with kWasSuccessful added it reports the end:
// "Downloading a.dll was successful."
inline constexpr const char* kDownloading = "Downloading ";
inline constexpr const char* kWasSuccessful = " was successful.";
// The progress callback appends the percentage and a fixed maximum, so 42 percent becomes
// "Progress: 42:  100".
inline constexpr const char* kProgress = "Progress: ";
inline constexpr const char* kStatus = "Status: ";

// Copies.
inline constexpr const char* kTheFile = "The File ";
// This joins the file name after kTheFile to its target: "The File a.dll --> has been copied to:
// Backup".
inline constexpr const char* kCopiedTo = " --> has been copied to: ";
inline constexpr const char* kErrorCopy = "Error copy file name: ";
// The failed copy has its own pair: "Error copy file name: a.dll  ---> to: Backup". The arrow
// brings its own spaces.
inline constexpr const char* kCopyTo = "  ---> to: ";
inline constexpr const char* kFileMissing = "File doesn' t exist: ";

// The restart script.
inline constexpr const char* kCreatingBatch = "Creating a batch file: ";
inline constexpr const char* kBatchCommands = "Batch File Commands: ";
inline constexpr const char* kCreatingProcess = "Creating a process to run the batch file.";
// The trailing space leaves room for a detail, such as a system error text, on the same line.
inline constexpr const char* kRunBatchError = "An error occurred while trying to run the cmd file. ";
inline constexpr const char* kRestarting = "Restarting.... Hold On.";

}  // namespace kv::update::text
