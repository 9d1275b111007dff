// Reading the update description: download it and its signature, accept it
// only when the signature holds, then find its elements by name in document
// order.
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include "update/AppWUStrings.h"
#include "update/Download.h"
#include "update/SafePaths.h"
#include "update/Signature.h"
#include "update/TWebUpdater.h"

namespace kv::update {

// Fetches the update description and its separate signature into memory, checks one against the
// other, saves a local copy, then turns the XML into lists of files to install. ReadDescription
// hands the verified bytes to ScanDescription, which flattens the document into a vector of these
// tokens and walks it with one position that moves forward as elements are found. ReadFileElements
// then fills fCopyList and fRestartList, which the download and copy steps work from. Failed
// follows a call to FailRun, whereas NoFiles reports that there is nothing to install without
// ending the run that way.
struct TWebUpdater::Part {
    QXmlStreamReader::TokenType type;
    QString name;
    QString text;
    QXmlStreamAttributes attributes;
    // True just for a document start that carries a version, so it marks an XML declaration really
    // written in the text.
    bool declaration = false;
};

// Both downloads stay in memory until the signature holds, so unverified bytes are neither saved
// nor parsed. Download and signature problems give NoFiles; failing to store the local copy gives
// Failed.
TWebUpdater::Reading TWebUpdater::ReadDescription() {
    Log(QLatin1String(text::kStartDownloadXml));
    const QString address = DescriptionAddress();
    TDownloadCallback callback;
    const TDownloadResult description = DownloadToMemory(address, ExtraCaCertificates, callback);
    if (!description.data) {
        // Set for the description alone; a signature that can't be fetched leaves the flag as it
        // was.
        fDescriptionUnreachable = true;
        Log(description.error);
        Error(emDownloadInfo, address);
        return Reading::NoFiles;
    }
    const QString signatureAddress = address + QLatin1String(text::kSignatureSuffix);
    const TDownloadResult signature = DownloadToMemory(signatureAddress, ExtraCaCertificates, callback);
    if (!signature.data) {
        Log(signature.error);
        Error(emDownloadInfo, signatureAddress);
        return Reading::NoFiles;
    }
    if (!VerifySignature(PublicKey, *description.data, *signature.data)) {
        Error(emMatch, QLatin1String(text::kBadSignature) + address);
        return Reading::NoFiles;
    }

    const QString path = InWork(WebInfoFileName);
    QSaveFile local(path);
    // QSaveFile writes to a temporary file and renames it on commit(), so a short write, caught by
    // the size comparison, leaves an earlier copy in place.
    if (!local.open(QIODevice::WriteOnly) || local.write(*description.data) != description.data->size() ||
        !local.commit() || !QFile::exists(path)) {
        Error(emFileNotExist, path);
        FailRun(ErrorMessage + QLatin1String(text::kLocateWebInfo));
        return Reading::Failed;
    }
    Log(QLatin1String(text::kStartScanning) + path);
    // The bytes whose signature was checked are the bytes read.
    return ScanDescription(*description.data);
}

// Expects the declaration, Updates, Details, the three names, the four version numbers and
// ChangeLog in that order, because each search starts behind the last hit. Instructions is looked
// up from the top again.
TWebUpdater::Reading TWebUpdater::ScanDescription(const QByteArray& xml) {
    std::vector<Part> parts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const auto type = reader.readNext();
        // Malformed XML yields Invalid and leaves the loop here; hasError() below then rejects the
        // document before a field or list has been changed.
        if (type == QXmlStreamReader::Invalid || type == QXmlStreamReader::EndDocument) break;
        // The reader reports a document start even when no declaration is written; its version is
        // then empty and the token is dropped.
        if (type == QXmlStreamReader::StartDocument && reader.documentVersion().isEmpty()) continue;
        // Name and text are copied into strings because the reader's views last only until the
        // next readNext().
        parts.push_back({type, reader.name().toString(), reader.text().toString(), reader.attributes(),
                         type == QXmlStreamReader::StartDocument});
    }
    if (reader.hasError()) {
        Error(emXmlError, reader.errorString());
        return Reading::NoFiles;
    }

    // One past the last token, which also serves as the "not found" result of find.
    const size_t end = parts.size();
    size_t pos = 0;
    // A missing element ends the run, or with QuitOnError off leaves the scan at the end.
    const auto missing = [&](const QString& what) {
        pos = end;
        if (!QuitOnError) return false;
        FailRun(QLatin1String(text::kXmlFileError) + what);
        return true;
    };
    // Matches start tags by name alone, at whatever depth they are nested.
    const auto find = [&](const char* name, size_t from) {
        for (size_t i = from; i < end; ++i)
            if (parts[i].type == QXmlStreamReader::StartElement && parts[i].name == QLatin1String(name)) return i;
        return end;
    };
    // Finds the element; false when the run has ended.
    const auto seek = [&](const char* name, const QString& what) {
        // Searching from pos makes order count: a hit at token 3 sets pos to 4, and an element
        // standing before that is no longer found.
        const size_t at = find(name, pos);
        if (at == end) return !missing(what);
        Log(QLatin1String(text::kParsingTag) + QLatin1String(name));
        pos = at + 1;
        return true;
    };
    // Takes the next text token and steps past it. For <MajorVersion>2</MajorVersion>, seek leaves
    // pos on the "2", which is returned. In an empty element the end tag is reported as an error
    // and skipped, and the text that follows it, such as a line break, is taken instead.
    const auto value = [&]() {
        while (pos < end && parts[pos].type != QXmlStreamReader::Characters) {
            Error(emXmlError, QLatin1String(text::kDataSection));
            Log(QLatin1String(text::kErrorParsingData));
            ++pos;
        }
        if (pos == end) return QString();
        Log(QLatin1String(text::kParsingData));
        return parts[pos++].text;
    };

    // The XML declaration.
    while (pos < end && !parts[pos].declaration) {
        // Each token ahead of the declaration is reported. Without a declaration this runs through
        // the whole document and pos reaches the end.
        Log(QLatin1String(text::kParsingHead));
        Error(emXmlError, QLatin1String(text::kHeadSection));
        ++pos;
    }
    if (pos == end) {
        if (missing(QLatin1String(text::kHeadSection))) return Reading::Failed;
    } else {
        Log(QLatin1String(text::kParsingHead));
        ++pos;
    }

    if (!seek("Updates", QStringLiteral("Updates Section")) || !seek("Details", QStringLiteral("Details")))
        return Reading::Failed;
    for (auto [name, ours] : {std::pair{"ApplicationName", &ApplicationName}, std::pair{"Author", &Author},
                              std::pair{"Company", &Company}}) {
        if (!seek(name, QLatin1String(name))) return Reading::Failed;
        const QString theirs = value().trimmed();
        // With MatchDetails off the element must still be present and its text is consumed, but it
        // is neither compared nor stored.
        if (!MatchDetails) continue;
        Log(QLatin1String(text::kMatchingDetails) + ours->trimmed() + QLatin1String(text::kMatchingTo) + theirs);
        // Both sides are trimmed, but case counts. A mismatch means the description is for another
        // program, so the result is NoFiles.
        if (ours->trimmed() != theirs) {
            Log(QLatin1String(text::kNoMatch));
            Error(emMatch);
            return Reading::NoFiles;
        }
        Log(QLatin1String(text::kMatchFound));
        *ours = theirs;
    }
    TVersion& v = ApplicationVersion;
    for (auto [name, number] :
         {std::pair{"MajorVersion", &v.NewMajorVersion}, std::pair{"MinorVersion", &v.NewMinorVersion},
          std::pair{"ReleaseVersion", &v.NewReleaseVersion}, std::pair{"BuildVersion", &v.NewBuildVersion}}) {
        if (!seek(name, QStringLiteral("Version"))) return Reading::Failed;
        const QString digits = value();
        bool ok = false;
        // Text outside the range of int, such as 3000000000, fails as letters do. So does the
        // empty string value() gives at the end of the scan, which means a missing version element
        // ends the run even with QuitOnError off.
        const int parsed = digits.toInt(&ok, 10);
        // A number that is not one is a faulty description, not a reason to end the program.
        if (!ok) {
            Error(emUpdateVersion, digits);
            FailRun(QLatin1String(text::kXmlFileError) + QStringLiteral("Version"));
            return Reading::Failed;
        }
        *number = parsed;
    }

    if (!seek("ChangeLog", QStringLiteral("ChangeLog") + QLatin1String(text::kSection))) return Reading::Failed;
    fChangeLog << QString();
    // Runs from ChangeLog to the end of the document, not just to its closing tag, and leaves pos
    // alone.
    for (size_t at = find("Info", pos); at != end; at = find("Info", at + 1))
        for (const QXmlStreamAttribute& a : parts[at].attributes)
            if (a.name() == QLatin1String("Text")) {
                QString line = a.value().toString();
                while (line.startsWith(QLatin1Char(' '))) line.remove(0, 1);
                fChangeLog << line;
            }

    // Starting over lets Instructions stand before or after ChangeLog, and revives a scan that a
    // missing element had left at the end.
    pos = 0;
    if (!seek("Instructions", QStringLiteral("Instructions") + QLatin1String(text::kSection))) return Reading::Failed;
    if (!ReadFileElements(parts, pos)) {
        FailRun(QLatin1String(text::kXmlFileError) + QStringLiteral("Instructions") + QLatin1String(text::kSection));
        return Reading::Failed;
    }
    return fCopyList.empty() && fRestartList.empty() ? Reading::NoFiles : Reading::Files;
}

// An entry is made at the moment Terminate is met, so attribute order matters. Name="a.so"
// Destination="lib" Terminate="yes" puts a.so on fRestartList; with "no" it goes to fCopyList. A
// File element whose Terminate is absent or has another value, "Yes" included, adds nothing.
bool TWebUpdater::ReadFileElements(const std::vector<Part>& parts, size_t from) {
    for (size_t i = from; i < parts.size(); ++i) {
        if (parts[i].type != QXmlStreamReader::StartElement || parts[i].name != QLatin1String("File")) continue;
        const QXmlStreamAttributes& attributes = parts[i].attributes;
        // Looked up by name ahead of the loop, so SHA256 may also follow Terminate. Trimming and
        // lower case matter because DownloadFile compares digests byte for byte.
        const QByteArray digest = attributes.value(QLatin1String("SHA256")).toString().trimmed().toLatin1().toLower();
        QString name, destination;
        // Name and Destination count as far as they come before Terminate.
        for (const QXmlStreamAttribute& a : attributes) {
            if (a.name() == QLatin1String("Name")) name = a.value().toString().trimmed();
            if (a.name() == QLatin1String("Destination")) destination = a.value().toString().trimmed();
            if (a.name() != QLatin1String("Terminate")) continue;
            const bool terminate = a.value() == QLatin1String("yes");
            if (!terminate && a.value() != QLatin1String("no")) continue;
            TUpRec rec{name, QString(), terminate, digest};
            // An entry without a name is never used; any other must name a plain file, a folder
            // inside the program folder and its digest.
            if (!name.isEmpty()) {
                const auto folder = ResolveDestination(destination, ApplicationFolder());
                // One refused entry stops the reading and makes the caller return Failed; entries
                // added before it stay in their lists.
                if (!IsSafeFileName(name) || !folder || !IsSha256Hex(digest)) {
                    Error(emXmlError, QLatin1String(text::kRefusedFile) + name + QLatin1Char(' ') + destination);
                    return false;
                }
                // The resolved folder is kept rather than the raw attribute, so later paths are
                // built from what was checked.
                rec.dlDestination = *folder;
            }
            Log(QLatin1String(terminate ? text::kAddingRestartFiles : text::kAddingFiles) + name);
            (terminate ? fRestartList : fCopyList).emplace_back(name, rec);
        }
    }
    return true;
}

}  // namespace kv::update
