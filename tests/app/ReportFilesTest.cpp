// Writing the report files: a picture that cannot be encoded and a report
// that cannot be written fail without ending the program or spoiling an
// earlier file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/JpegFile.h"
#include "reports/ReportHead.h"

namespace kv {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReportFiles, JpegWritesOrLeavesTheEarlierFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const struct {
        const char* what;
        QImage image;
        QString path;
        bool ok;
    } cases[] = {
        {"a picture", picture, dir.filePath("stat.jpg"), true},
        {"an empty picture (libjpeg refuses it)", QImage(), dir.filePath("stat.jpg"), false},
        {"a missing folder", picture, dir.filePath("none/stat.jpg"), false},
    };
    QFile(dir.filePath("stat.jpg")).remove();
    for (const auto& c : cases) {
        const QByteArray before = ReadAll(c.path);
        EXPECT_EQ(app::WriteJpeg(c.image, c.path, 70), c.ok) << c.what;
        const QByteArray after = ReadAll(c.path);
        if (c.ok) {
            EXPECT_TRUE(after.startsWith("\xFF\xD8\xFF")) << c.what;
        } else {
            EXPECT_EQ(after, before) << c.what;
        }
    }
    EXPECT_FALSE(ReadAll(dir.filePath("stat.jpg")).isEmpty());  // the first case's file survived the second
}

TEST(ReportFiles, ReportFileIsReplacedWholeOrNotAtAll) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("TEST.xml").toStdString();
    std::string error;
    ASSERT_TRUE(reports::WriteReportFile(path, reports::ReportFileText("TEST.xslt", {"a", {}, {}}), error)) << error;
    const QByteArray good = ReadAll(QString::fromStdString(path));
    EXPECT_EQ(good, QByteArray("<?xml-stylesheet type=\"text/xsl\" href=\"TEST.xslt\"?>\r\n<a/>\r\n"));

    // The file cannot be written beside the report: the good one stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir("TEST.xml.tmp"));
    EXPECT_FALSE(reports::WriteReportFile(path, reports::ReportFileText("TEST.xslt", {"b", {}, {}}), error));
    EXPECT_EQ(error, "cannot write " + path);
    EXPECT_EQ(ReadAll(QString::fromStdString(path)), good);

    ASSERT_TRUE(QDir(dir.path()).rmdir("TEST.xml.tmp"));
    ASSERT_TRUE(reports::WriteReportFile(path, reports::ReportFileText("TEST.xslt", {"b", {}, {}}), error)) << error;
    EXPECT_TRUE(ReadAll(QString::fromStdString(path)).contains("<b/>"));
    EXPECT_FALSE(QFile::exists(dir.filePath("TEST.xml.tmp")));
}

}  // namespace
}  // namespace kv
