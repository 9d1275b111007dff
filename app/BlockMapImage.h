// The block map of a test window (MapImg): one box per block in processing
// order, a row of boxes per map width, the newest rows kept in view. The kinds
// of the whole test live in the task's TBlockMap, so a resize redraws the map
// completely; drawing is done off screen in batches and the widget repaints on
// a timer, a few dozen times a second at most.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace kv {
class TBlockMap;
}

namespace kv::app {

class TBlockMapImage : public QWidget {
    Q_OBJECT
public:
    explicit TBlockMapImage(QWidget* parent = nullptr);

    // Where the kinds come from when the map is rebuilt.
    void SetSource(std::shared_ptr<TBlockMap> source) { fSource = std::move(source); }
    // Boxes for blocks firstBlock .. firstBlock+count-1; kinds[i] is block firstBlock+i.
    void AddBoxes(int64_t firstBlock, const char* kinds, size_t count);

    int BoxWidth() const { return fBw; }
    int BoxHeight() const { return fBh; }
    int BoxesPerRow() const { return fMaxX / fBw; }
    int Rows() const { return fMaxY / fBh; }
    int64_t MapLba() const { return fMapLba; }    // block of the first box of the top row
    int64_t CurrLBA() const { return fCurrLBA; }  // block whose box is drawn next
    // Index of the box under a point of the map, counted from the top-left box.
    int64_t BoxIndexAt(QPoint pos) const;
    const QImage& Bitmap() const { return fMapBmp; }
    // Paints what has been drawn so far at once (tests, screenshots).
    void Flush();

signals:
    void boxClicked(int64_t boxIndex);  // index counted from MapLba
    void pointerLeft();
    void boxesDrawn();  // at each repaint tick while boxes arrive

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void MakeBoxes();
    void Rebuild();
    int64_t TopFor(int64_t blocks) const;
    void ScrollTo(int64_t top);
    void DrawBoxAt(int64_t block, char kind);
    void ScheduleRepaint();

    std::shared_ptr<TBlockMap> fSource;
    std::array<QImage, 8> fBoxes;
    QImage fMapBmp;
    int fBw = 15, fBh = 15;
    int fMaxX = 0, fMaxY = 0;
    int64_t fMapLba = 0;
    int64_t fCurrLBA = 0;
    QTimer fRepaint;
    bool fDirty = false;
};

}  // namespace kv::app
