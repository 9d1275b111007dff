// The whole-test overview: one picture of every block, each box the worst
// kind among its blocks, so bad and slow blocks anywhere in a large range show;
// pointing at a box names its LBAs.
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "app/BlockOverview.h"
#include "app/UiScale.h"
#include "tasks/BlockKinds.h"
#include "tasks/TBlockMap.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

QColor Fill(char kind) { return QColor::fromRgb(kBlockKinds[size_t(KindPicture(kind))].fill); }

// A finished test of `blocks` blocks: all fast but for the given ones.
std::shared_ptr<TBlockMap> MapOf(int64_t blocks, const std::vector<std::pair<int64_t, char>>& marks,
                                 int64_t done = -1) {
    auto map = std::make_shared<TBlockMap>(blocks);
    if (done < 0) done = blocks;
    std::string chunk;
    for (int64_t first = 0; first < done; first += int64_t(chunk.size())) {
        chunk.assign(size_t(std::min<int64_t>(done - first, 1 << 16)), '0');
        for (const auto& [block, kind] : marks)
            if (block >= first && block < first + int64_t(chunk.size())) chunk[size_t(block - first)] = kind;
        map->Append(chunk.data(), chunk.size());
    }
    return map;
}

class BlockOverviewTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { UiScale::instance().setMode(GetParam()); }
    void TearDown() override { UiScale::instance().setMode(smAuto); }
};

// Two million blocks with a bad one at each end and a slow one in the middle.
TEST_P(BlockOverviewTest, BadBlocksAtBothEndsOfALargeRangeStayVisible) {
    const int64_t blocks = 2000000;
    TBlockOverview view;
    view.resize(Px(600), Px(360));
    view.SetLayout(MakeBlockLayout(0, blocks * 256 - 1, 256), TSurfaceMode::smVerify);
    view.SetSource(MapOf(blocks, {{0, kKindBad}, {1000000, '5'}, {blocks - 1, kKindBad}}));
    ASSERT_GT(view.BlocksPerBox(), 1);
    const int64_t boxes = view.BoxCount();
    EXPECT_EQ(boxes, (blocks + view.BlocksPerBox() - 1) / view.BlocksPerBox());
    const int64_t middle = 1000000 / view.BlocksPerBox();
    for (int64_t box = 0; box < boxes; ++box) {
        const char expected = box == 0 || box == boxes - 1 ? kKindBad : box == middle ? '5' : '0';
        ASSERT_EQ(view.BoxKind(box), expected) << box;
    }
    // The picture as saved: the same colours where the boxes are, and every box inside it.
    const QImage picture = view.Picture();
    EXPECT_LE(view.BoxRect(boxes - 1).bottom(), picture.height());
    EXPECT_EQ(picture.pixelColor(view.BoxRect(0).center()), Fill(kKindBad));
    EXPECT_EQ(picture.pixelColor(view.BoxRect(boxes - 1).center()), Fill(kKindBad));
    EXPECT_EQ(picture.pixelColor(view.BoxRect(middle).center()), Fill('5'));
    EXPECT_EQ(picture.pixelColor(view.BoxRect(1).center()), Fill('0'));
    // The boxes are large enough to be seen.
    EXPECT_GE(view.BoxSize(), 3);

    // Pointing at the last box names its LBAs and its kind.
    const int64_t lastFirst = (boxes - 1) * view.BlocksPerBox();
    const QString expected = QStringLiteral("LBA %1 - %2 (%3 blocks): Bads")
                                 .arg(lastFirst * 256)
                                 .arg(blocks * 256 - 1)
                                 .arg(blocks - lastFirst);
    EXPECT_EQ(view.DescribeBox(boxes - 1), expected);
    QSignalSpy pointed(&view, &TBlockOverview::boxPointed);
    QMouseEvent move(QEvent::MouseMove, QPointF(view.BoxRect(boxes - 1).center()), QPointF(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    ASSERT_EQ(pointed.size(), 1);
    EXPECT_EQ(pointed.at(0).at(0).toString(), expected);
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.BoxRect(middle).center());
    ASSERT_EQ(pointed.size(), 2);
    EXPECT_TRUE(pointed.at(1).at(0).toString().endsWith(QStringLiteral("blocks): < 500 ms")));
    EXPECT_EQ(view.BoxAt(QPoint(view.width() - 1, view.height() - 1)), -1);  // the legend is no box

    const QString saved =
        ScreenshotFolder() + QStringLiteral("overview-2m-%1.png").arg(GetParam() == sm200 ? 200 : 100);
    EXPECT_TRUE(view.SavePicture(saved));
    EXPECT_EQ(QImage(saved).size(), picture.size());
}

INSTANTIATE_TEST_SUITE_P(Scales, BlockOverviewTest, ::testing::Values(int(sm100), int(sm200)),
                         [](const auto& info) { return info.param == sm200 ? "Scale200" : "Scale100"; });

// While a test runs only the blocks done are drawn; a small test gets a box per block.
TEST(BlockOverview, BlocksNotReachedYetAreBlankAndSmallTestsGetABoxPerBlock) {
    TBlockOverview view;
    view.resize(600, 360);
    view.SetLayout(MakeBlockLayout(1000, 1000 + 100 * 8 - 1, 8), TSurfaceMode::smRead);
    view.SetSource(MapOf(100, {{3, '6'}}, 40));
    EXPECT_EQ(view.BlocksPerBox(), 1);
    EXPECT_EQ(view.BoxCount(), 100);
    EXPECT_EQ(view.BoxKind(3), '6');
    EXPECT_EQ(view.BoxKind(39), '0');
    EXPECT_EQ(view.BoxKind(40), 0);
    EXPECT_EQ(view.DescribeBox(3), QStringLiteral("LBA 1024 - 1031 (1 block): > 500 ms"));
    EXPECT_EQ(view.DescribeBox(40), QStringLiteral("LBA 1320 - 1327 (1 block): not tested yet"));
    const QImage picture = view.Picture();
    EXPECT_EQ(picture.pixelColor(view.BoxRect(40).center()), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(view.BoxRect(3).center()), Fill('6'));
}

// A butterfly test takes the blocks from both ends in turn; the partial block lies in the middle.
TEST(BlockOverview, ButterflyBoxesNameTheBlocksTheyStandFor) {
    TBlockOverview view;
    view.resize(600, 360);
    view.SetLayout(MakeBlockLayout(0, 10 * 256 + 99, 256), TSurfaceMode::smButterfly);
    view.SetSource(MapOf(11, {}));
    const struct {
        int64_t box;
        const char* text;
    } cases[] = {{0, "LBA 0 - 255 (1 block): < 5 ms"},
                 {1, "LBA 2404 - 2659 (1 block): < 5 ms"},
                 {10, "LBA 1280 - 1379 (1 block): < 5 ms"}};
    for (const auto& c : cases) EXPECT_EQ(view.DescribeBox(c.box), QLatin1String(c.text)) << c.box;
}

}  // namespace
}  // namespace kv::app::test
