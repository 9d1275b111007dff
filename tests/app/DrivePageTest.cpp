// The drive's page for a drive whose device could not be opened: the reason
// is shown and nothing that would reach the drive is offered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include "AppTestSupport.h"
#include "platform/Device.h"

namespace kv::app::test {
namespace {

TEST(DrivePageTest, ADriveThatCannotBeOpenedShowsWhy) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    Program p({folder.WriteSim("[good]\npath=sim:good\nname=Good Drive\nsectors=64\n"
                               "[locked]\npath=sim:locked\nname=Locked Drive\nsectors=64\nunopenable=yes\n"),
               folder.dir(),
               {}});
    ASSERT_EQ(p.main->DriveBox->count(), 2);
    auto* reason = p.main->findChild<QLabel*>(QStringLiteral("lbInfoUnusable"));
    auto* tests = p.main->findChild<QAbstractButton*>(QStringLiteral("btTests"));
    ASSERT_NE(reason, nullptr);
    ASSERT_NE(tests, nullptr);

    const QString expected = QStringLiteral("Cannot open sim:locked: ") +
                             QString::fromStdString(platform::ErrorText(platform::kErrorNotFound));
    p.main->DriveBox->setCurrentIndex(1);
    EXPECT_EQ(reason->text(), expected);
    EXPECT_FALSE(reason->isHidden());
    EXPECT_FALSE(tests->isEnabled());
    EXPECT_EQ(tests->toolTip(), expected);

    p.main->DriveBox->setCurrentIndex(0);
    EXPECT_TRUE(reason->isHidden());
    EXPECT_TRUE(tests->isEnabled());
    EXPECT_TRUE(tests->toolTip().isEmpty());
}

}  // namespace
}  // namespace kv::app::test
