// The whole-test overview of a surface test: every block of the test in one
// picture, in the order the test takes them. Each box stands for as many
// blocks as the picture needs and shows the worst kind among them, so one bad
// or slow block among millions still shows. Boxes not reached yet are blank.
// A legend of the colours sits under the boxes; the picture can be saved as it
// is shown. It reads the task's block map and keeps nothing per block.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "tasks/SurfaceMath.h"

namespace kv {
class TBlockMap;
}

namespace kv::app {

class TBlockOverview : public QWidget {
    Q_OBJECT
public:
    explicit TBlockOverview(QWidget* parent = nullptr);

    // The kinds of the test and how its blocks lie on the drive.
    void SetSource(std::shared_ptr<const TBlockMap> source);
    void SetLayout(const TBlockLayout& layout, TSurfaceMode mode);
    // Draws what the block map holds now.
    void Refresh();

    int BoxSize() const { return fBox; }
    int Columns() const { return fColumns; }
    int64_t BlocksPerBox() const { return fPerBox; }
    int64_t BoxCount() const;
    // Box under a point of the widget; -1 when none.
    int64_t BoxAt(QPoint pos) const;
    QRect BoxRect(int64_t box) const;
    // The worst kind among the blocks of a box that are done; 0 when none is.
    char BoxKind(int64_t box) const;
    // "LBA a - b: < 5 ms" (a butterfly box covers a front and a back range).
    QString DescribeBox(int64_t box) const;
    // The picture as shown, legend included.
    QImage Picture();
    bool SavePicture(const QString& path);

signals:
    void boxPointed(const QString& description);  // hover and click
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Arrange();
    int LegendHeight() const;
    void DrawLegend(QPainter& p) const;

    std::shared_ptr<const TBlockMap> fSource;
    TBlockLayout fLayout;
    TSurfaceMode fMode = TSurfaceMode::smVerify;
    QImage fBoxes;  // the box area
    int fBox = 1;
    int fColumns = 1;
    int64_t fPerBox = 1;
    int64_t fBlocks = 0;
    int64_t fPointed = -1;
};

}  // namespace kv::app
