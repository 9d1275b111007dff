/*
 * Keeps a picture of the block map in memory and copies ready-made boxes into it as results
 * arrive. AddBoxes scrolls the picture, draws the new boxes and starts a timer that repaints the
 * widget; a new size or scale goes through Rebuild, which draws the visible part again from the
 * source. fMapLba is the first visible block and fCurrLBA the next one to draw, and fMapLba must
 * stay on a row start.
 */
#include "app/BlockMapImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/UiScale.h"
#include "tasks/BlockKinds.h"
#include "tasks/TBlockMap.h"

namespace kv::app {

namespace {
constexpr int kRepaintMs = 33;  // about 30 repaints a second while boxes arrive
}

TBlockMapImage::TBlockMapImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MapImg"));
    // Qt does not clear the background with this attribute, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    fRepaint.setSingleShot(true);
    fRepaint.setInterval(kRepaintMs);
    connect(&fRepaint, &QTimer::timeout, this, [this] {
        if (!fDirty) return;
        fDirty = false;
        update();
        emit boxesDrawn();
    });
    MakeBoxes();
    connect(&UiScale::instance(), &UiScale::changed, this, [this] {
        MakeBoxes();
        Rebuild();
    });
}

// Draws each kind's box once for later copying. The boxes use the same 32-bit format as fMapBmp,
// which the raw row copies in DrawBoxAt depend on.
void TBlockMapImage::MakeBoxes() {
    fBw = fBh = Px(kBoxSize);
    const int outline = std::max(1, Px(1));
    for (const auto& info : kBlockKinds) {
        QImage box(fBw, fBh, QImage::Format_RGB32);
        box.fill(QColor::fromRgb(info.fill));
        QPainter p(&box);
        // Outline along the top, right and bottom edges: boxes side by side form a grid.
        const QColor line = QColor::fromRgb(kBoxOutline);
        p.fillRect(0, 0, fBw, outline, line);
        p.fillRect(fBw - outline, 0, outline, fBh, line);
        p.fillRect(0, fBh - outline, fBw, outline, line);
        if (info.picture == 7) {
            QFont f = font();
            f.setBold(true);
            f.setPixelSize(fBh - 2 * outline - 1);
            p.setFont(f);
            p.setPen(QColor::fromRgb(kBadLetter));
            p.setRenderHint(QPainter::TextAntialiasing);
            p.drawText(QRect(0, outline, fBw - outline, fBh - 2 * outline), Qt::AlignCenter, QStringLiteral("B"));
        }
        fBoxes[static_cast<size_t>(info.picture)] = box;
    }
}

// Gives the first block to show so that the last used row is visible. With 10 boxes per row, 5
// rows and 73 blocks, 8 rows are used, 3 scroll off and the result is 30.
int64_t TBlockMapImage::TopFor(int64_t blocks) const {
    const int64_t perRow = BoxesPerRow(), rows = Rows();
    if (perRow <= 0 || rows <= 0 || blocks <= 0) return 0;
    const int64_t rowsUsed = (blocks - 1) / perRow + 1;
    return std::max<int64_t>(0, rowsUsed - rows) * perRow;
}

void TBlockMapImage::Rebuild() {
    fMaxX = width();
    fMaxY = height();
    fMapBmp = QImage(std::max(1, fMaxX), std::max(1, fMaxY), QImage::Format_RGB32);
    fMapBmp.fill(Qt::white);
    const int64_t done = fSource ? fSource->Count() : fCurrLBA;
    // The source may hold fewer blocks than were drawn; the position must not pass its end.
    fCurrLBA = std::min(fCurrLBA, done);
    fMapLba = TopFor(fCurrLBA);
    if (fSource && fCurrLBA > fMapLba) {
        std::vector<char> kinds(static_cast<size_t>(fCurrLBA - fMapLba));
        fSource->CopyOut(fMapLba, kinds.size(), kinds.data());
        for (size_t i = 0; i < kinds.size(); ++i) DrawBoxAt(fMapLba + int64_t(i), kinds[i]);
    }
    update();
}

// Moves the picture up by whole rows. top must be a row start and not lie before fMapLba. With 5
// rows, going from block 0 to 20 at 10 per row keeps 3 rows and clears 2.
void TBlockMapImage::ScrollTo(int64_t top) {
    const int64_t perRow = BoxesPerRow();
    if (top == fMapLba || perRow <= 0) return;
    const int64_t rowsUp = (top - fMapLba) / perRow;
    fMapLba = top;
    const int rows = Rows();
    const int keepRows = rowsUp >= rows ? 0 : rows - int(rowsUp);
    const int lineBytes = int(fMapBmp.bytesPerLine());
    uchar* bits = fMapBmp.bits();
    // Source and target overlap when only a few rows scroll off, hence memmove and not memcpy.
    if (keepRows > 0) std::memmove(bits, bits + int64_t(rowsUp) * fBh * lineBytes, size_t(keepRows) * fBh * lineBytes);
    // The rows that came free are white again.
    QPainter p(&fMapBmp);
    p.fillRect(0, keepRows * fBh, fMaxX, fMaxY - keepRows * fBh, Qt::white);
}

// The block must not lie before fMapLba. With 10 boxes of 15 pixels per row, slot 23 lands at x
// 45, y 30.
void TBlockMapImage::DrawBoxAt(int64_t block, char kind) {
    const int64_t perRow = BoxesPerRow();
    if (perRow <= 0) return;
    const int64_t slot = block - fMapLba;
    const int x = int(slot % perRow) * fBw;
    const int y = int(slot / perRow) * fBh;
    if (y + fBh > fMapBmp.height() || x + fBw > fMapBmp.width()) return;
    const QImage& box = fBoxes[static_cast<size_t>(KindPicture(kind))];
    const int rowBytes = fBw * 4;
    for (int line = 0; line < fBh; ++line)
        std::memcpy(fMapBmp.scanLine(y + line) + x * 4, box.constScanLine(line), size_t(rowBytes));
}

void TBlockMapImage::AddBoxes(int64_t firstBlock, const char* kinds, size_t count) {
    if (fMapBmp.isNull() || fMaxX != width() || fMaxY != height()) Rebuild();
    // Blocks the window missed (none in practice) come from the kept map.
    if (firstBlock > fCurrLBA && fSource) {
        const int64_t gap = std::min(firstBlock, fSource->Count()) - fCurrLBA;
        if (gap > 0) {
            std::vector<char> missed(static_cast<size_t>(gap));
            fSource->CopyOut(fCurrLBA, missed.size(), missed.data());
            // Starts exactly at fCurrLBA, so the inner call finds no gap and the recursion is one
            // level deep.
            AddBoxes(fCurrLBA, missed.data(), missed.size());
        }
    }
    const int64_t end = firstBlock + int64_t(count);
    // A batch that Rebuild or an earlier call has already covered is dropped.
    if (end <= fCurrLBA) return;
    ScrollTo(TopFor(end));
    // Only the boxes that stay in view are drawn.
    for (int64_t b = std::max({firstBlock, fMapLba, fCurrLBA}); b < end; ++b) DrawBoxAt(b, kinds[b - firstBlock]);
    fCurrLBA = end;
    ScheduleRepaint();
}

void TBlockMapImage::ScheduleRepaint() {
    fDirty = true;
    // A running timer is left alone. Restarting it with each batch would put off the repaint for
    // as long as batches kept coming.
    if (!fRepaint.isActive()) fRepaint.start();
}

// Paints without waiting for the timer and does not emit boxesDrawn.
void TBlockMapImage::Flush() {
    fRepaint.stop();
    fDirty = false;
    repaint();
}

// The index may belong to a place where no box has been drawn yet.
int64_t TBlockMapImage::BoxIndexAt(QPoint pos) const { return int64_t(pos.y() / fBh) * BoxesPerRow() + pos.x() / fBw; }

void TBlockMapImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!fMapBmp.isNull()) p.drawImage(0, 0, fMapBmp);
}

void TBlockMapImage::resizeEvent(QResizeEvent*) { Rebuild(); }

void TBlockMapImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit boxClicked(BoxIndexAt(event->position().toPoint()));
}

void TBlockMapImage::leaveEvent(QEvent*) { emit pointerLeft(); }

}  // namespace kv::app
