/*
 * Draws the results of a surface test as a grid of coloured boxes with a legend below, and tells
 * listeners which blocks lie under the mouse. Arrange turns the widget's size and the test's block
 * count into a box size, a column count and a number of blocks per box. Painting, hit testing and
 * descriptions all work from these numbers, so Arrange has to run before Refresh whenever the
 * source, size or scale changes. Refresh reads the block map into an image, and paintEvent only
 * copies that image, so new results show after the next Refresh.
 */
#include "app/BlockOverview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "app/UiScale.h"
#include "tasks/BlockKinds.h"
#include "tasks/TBlockMap.h"

namespace kv::app {

namespace {

constexpr int kLargestBox = kBoxSize;  // design pixels: one block a box while they all fit
constexpr int kSmallestBox = 5;
constexpr uint32_t kBlankOutline = 0xD0D0D0;

// The worst kind among blocks first .. end-1 that are done (bad worst, then the slowest class); 0 when none is.
char WorstKind(const TBlockMap& map, int64_t first, int64_t end) {
    // Cutting end to Count() leaves out blocks not done yet; a box that lies wholly beyond it
    // skips the loop and gives 0.
    end = std::min(end, map.Count());
    char worst = 0;
    int rank = -1;
    char piece[4096];
    // The scan ends early once the bad kind's rank is reached, as nothing can outrank it. Reading
    // in pieces of 4096 keeps the buffer small however many blocks a box holds.
    while (first < end && rank < KindPicture(kKindBad)) {
        const auto n = static_cast<size_t>(std::min<int64_t>(end - first, sizeof piece));
        map.CopyOut(first, n, piece);
        for (size_t i = 0; i < n; ++i)
            if (KindPicture(piece[i]) > rank) {
                rank = KindPicture(piece[i]);
                worst = piece[i];
            }
        first += static_cast<int64_t>(n);
    }
    return worst;
}

// The picture number is the index into kBlockKinds. Callers test for kind 0 first, because that
// means no result.
const TBlockKindInfo& InfoOf(char kind) { return kBlockKinds[static_cast<size_t>(KindPicture(kind))]; }

QString Dec(int64_t v) { return QString::number(static_cast<qlonglong>(v)); }

}  // namespace

TBlockOverview::TBlockOverview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OverviewImg"));
    setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so paintEvent must cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&UiScale::instance(), &UiScale::changed, this, [this] {
        Arrange();
        Refresh();
    });
}

void TBlockOverview::SetSource(std::shared_ptr<const TBlockMap> source) {
    fSource = std::move(source);
    Arrange();
    Refresh();
}

// Needs no redraw: the layout affects only the LBA ranges in DescribeBox, not the boxes.
void TBlockOverview::SetLayout(const TBlockLayout& layout, TSurfaceMode mode) {
    fLayout = layout;
    fMode = mode;
}

int TBlockOverview::LegendHeight() const {
    // One line of squares and labels; a narrow window wraps them onto a second.
    const QFontMetrics fm(font());
    int x = 0, lines = 1;
    for (const auto& info : kBlockKinds) {
        // DrawLegend repeats this width and the wrapping test below; change both together, or the
        // legend outgrows its reserved height. The test for x > 0 keeps a label wider than the
        // window from adding an empty line before it.
        const int w = Px(14) + fm.horizontalAdvance(QLatin1String(info.label)) + Px(14);
        if (x + w > width() && x > 0) {
            ++lines;
            x = 0;
        }
        x += w;
    }
    // The extra text height is for the scale line that DrawLegend puts under the labels.
    return lines * (fm.height() + Px(6)) + fm.height() + Px(10);
}

void TBlockOverview::Arrange() {
    fBlocks = fSource ? fSource->Capacity() : 0;
    const int w = std::max(1, width()), h = std::max(1, height() - LegendHeight());
    fBox = Px(kLargestBox);
    const int smallest = std::max(3, Px(kSmallestBox));
    while (fBox > smallest && int64_t(w / fBox) * (h / fBox) < fBlocks) --fBox;
    // Counts at least one row and one box, so the divisions below never divide by zero in a tiny
    // window.
    const auto fits = [&](int box) { return std::max<int64_t>(1, int64_t(w / box) * std::max(1, h / box)); };
    // Rounded up so that every block has a box. For example, 12100 blocks in an area of 500 by 300
    // with boxes of 5 pixels: 100 * 60 = 6000 boxes fit, so a box takes 3 blocks and 4034 boxes
    // are needed. Boxes of 6 pixels still give 83 * 50 = 4150, so the size may grow to 6, but 7
    // gives only 2982.
    fPerBox = std::max<int64_t>(1, (fBlocks + fits(fBox) - 1) / fits(fBox));
    // Several blocks a box: the boxes grow again as far as the area still holds them all.
    const int64_t needed = (fBlocks + fPerBox - 1) / fPerBox;
    while (fBox < Px(kLargestBox) && fits(fBox + 1) >= needed) ++fBox;
    fColumns = std::max(1, w / fBox);
    fPointed = -1;
}

// Rounded up, so the last box may hold fewer blocks: 10 blocks at 4 a box make 3 boxes.
int64_t TBlockOverview::BoxCount() const { return (fBlocks + fPerBox - 1) / fPerBox; }

QRect TBlockOverview::BoxRect(int64_t box) const {
    return {int(box % fColumns) * fBox, int(box / fColumns) * fBox, fBox, fBox};
}

int64_t TBlockOverview::BoxAt(QPoint pos) const {
    // The strip right of the last column belongs to no box; without this test it would count as
    // the first box of the next row.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= fColumns * fBox) return -1;
    const int64_t box = int64_t(pos.y() / fBox) * fColumns + pos.x() / fBox;
    return box < BoxCount() ? box : -1;
}

char TBlockOverview::BoxKind(int64_t box) const {
    if (!fSource || box < 0) return 0;
    return WorstKind(*fSource, box * fPerBox, std::min(fBlocks, (box + 1) * fPerBox));
}

QString TBlockOverview::DescribeBox(int64_t box) const {
    if (box < 0 || box >= BoxCount()) return {};
    const int64_t first = box * fPerBox, end = std::min(fBlocks, first + fPerBox);
    // The LBA spans the box's blocks cover, joined where they touch (a butterfly box has two).
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (int64_t k = first; k < end; ++k) {
        const int64_t s = BlockStartOf(fLayout, fMode, k);
        // The block numbered fLayout.LBA has its own length, TruncLBA; the others have SecNum
        // sectors. The -1 makes e the last sector of the block, not the one after it.
        const int64_t e = s + (k == fLayout.LBA ? fLayout.TruncLBA : fLayout.SecNum) - 1;
        // A block extends the first span it meets end to end: blocks of 256 sectors starting at 0
        // and 256 become one span, 0 - 511.
        auto touching = std::find_if(spans.begin(), spans.end(),
                                     [&](const auto& span) { return s == span.second + 1 || e + 1 == span.first; });
        if (touching == spans.end())
            spans.emplace_back(s, e);
        else
            *touching = {std::min(touching->first, s), std::max(touching->second, e)};
    }
    QStringList ranges;
    for (const auto& [s, e] : spans) ranges << Dec(s) + QStringLiteral(" - ") + Dec(e);
    const char kind = BoxKind(box);
    const QString blocks = end - first == 1 ? QStringLiteral("1 block") : Dec(end - first) + QStringLiteral(" blocks");
    return QStringLiteral("LBA ") + ranges.join(QStringLiteral(" and ")) + QStringLiteral(" (") + blocks +
           QStringLiteral("): ") + (kind ? QLatin1String(InfoOf(kind).label) : QStringLiteral("not tested yet"));
}

void TBlockOverview::Refresh() {
    const int rows = int((BoxCount() + fColumns - 1) / fColumns);
    // At least one pixel each way, since a painter cannot work on an empty image.
    fBoxes = QImage(std::max(1, fColumns * fBox), std::max(1, rows * fBox), QImage::Format_RGB32);
    fBoxes.fill(Qt::white);
    QPainter p(&fBoxes);
    p.setPen(QColor::fromRgb(kBlankOutline));
    // Boxes of a few pixels keep a one-pixel gap so neighbours stay apart.
    const int gap = fBox >= 6 ? 1 : 0;
    for (int64_t box = 0; box < BoxCount(); ++box) {
        // The gap comes off the right and bottom edges only, so boxes keep their grid positions
        // and BoxAt still matches them. Below 6 pixels there is no gap, and untested boxes stay
        // plain white.
        const QRect r = BoxRect(box).adjusted(0, 0, -gap, -gap);
        const char kind = BoxKind(box);
        if (kind)
            p.fillRect(r, QColor::fromRgb(InfoOf(kind).fill));
        else if (gap)
            p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.end();
    update();
}

void TBlockOverview::DrawLegend(QPainter& p) const {
    const QFontMetrics fm(font());
    const int line = fm.height() + Px(6);
    // Starts at the top of the strip that Arrange kept free of boxes.
    int x = 0, y = height() - LegendHeight() + Px(6);
    p.setPen(palette().color(QPalette::Text));
    for (const auto& info : kBlockKinds) {
        const QString label = QLatin1String(info.label);
        const int w = Px(14) + fm.horizontalAdvance(label) + Px(14);
        if (x + w > width() && x > 0) {
            x = 0;
            y += line;
        }
        const QRect square(x, y + (fm.height() - Px(12)) / 2, Px(12), Px(12));
        p.fillRect(square, QColor::fromRgb(info.fill));
        // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height,
        // hence the smaller rectangle for an outline that stays on the square.
        p.drawRect(square.adjusted(0, 0, -1, -1));
        p.drawText(QRect(x + Px(16), y, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        x += w;
    }
    const QString scale = fPerBox == 1 ? QStringLiteral("One box per block, worst kind shown")
                                       : QStringLiteral("One box per %1 blocks, worst kind shown").arg(Dec(fPerBox));
    p.drawText(QRect(0, y + line, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, scale);
}

void TBlockOverview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, fBoxes);
    DrawLegend(p);
}

void TBlockOverview::resizeEvent(QResizeEvent*) {
    Arrange();
    Refresh();
}

void TBlockOverview::mouseMoveEvent(QMouseEvent* event) {
    const int64_t box = BoxAt(event->position().toPoint());
    // Moving within one box sends nothing, so the description is built once on entering it.
    if (box == fPointed) return;
    fPointed = box;
    if (box < 0)
        emit pointerLeft();
    else
        emit boxPointed(DescribeBox(box));
}

void TBlockOverview::mousePressEvent(QMouseEvent* event) {
    const int64_t box = BoxAt(event->position().toPoint());
    // A click describes the box again even if the pointer has not left it, because fPointed is not
    // consulted here.
    if (event->button() == Qt::LeftButton && box >= 0) emit boxPointed(DescribeBox(box));
}

void TBlockOverview::leaveEvent(QEvent*) {
    // Forgetting the box lets the same one be reported again when the pointer comes back.
    fPointed = -1;
    emit pointerLeft();
}

// Grabbing the widget runs paintEvent, which is how the legend gets into the picture.
QImage TBlockOverview::Picture() { return grab().toImage(); }

bool TBlockOverview::SavePicture(const QString& path) { return Picture().save(path, "PNG"); }

}  // namespace kv::app
