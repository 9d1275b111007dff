// A large picture button with a bold title and a sub-title drawn inside it, so
// that a click on either text is a click on the button.
#pragma once

#include <QAbstractButton>

namespace kv::app {

class BigButton : public QAbstractButton {
    Q_OBJECT
public:
    // designSize and designIcon: the button's and the picture's size at 100 %.
    BigButton(const QString& iconName, const QString& title, const QString& subTitle, QSize designSize, int designIcon,
              QWidget* parent = nullptr);

    QString title() const { return fTitle; }
    QString subTitle() const { return fSubTitle; }
    QSize sizeHint() const override;
    // Height the picture, the title and every sub-title line take at the current font.
    int NeededHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyScale();
    QFont TitleFont() const;
    QFont SubFont() const;
    int IconTop() const;
    int TitleGap() const;
    QString SubLines() const;
    QString fTitle;
    QString fSubTitle;
    QSize fDesignSize;
    int fDesignIcon;
    bool fHover = false;
};

}  // namespace kv::app
