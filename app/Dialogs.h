// The three small dialogs of the main window: the confirmation box, the about
// box and the agreement dialog.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace kv::app {

inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// Address behind the link labels of the about box and the status bar.
inline constexpr const char* kSupportSite = "https://www.kelvora.example/";

class TfmError : public QDialog {
    Q_OBJECT
public:
    enum Buttons { btnOK = 1, btnYes = 2, btnNo = 4 };
    explicit TfmError(QWidget* parent = nullptr);
    // Shows the box modally; mrYes for "OK" and "Yes", mrNo for "No" or a close.
    int Ask(const QString& caption, const QString& line1, const QString& line2, int buttons);

    QLabel* sLabelFX1;
    QLabel* sLabelFX2;
    QPushButton* btOK;
    QPushButton* btYes;
    QPushButton* btNo;
};

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);
    QLabel* lbTitle;
    QLabel* lbBuild;
};

class TfmLicense : public QDialog {
    Q_OBJECT
public:
    explicit TfmLicense(QWidget* parent = nullptr);
    int LicenseResult = 0;
    QTextEdit* MemText;
    QPushButton* btAgree;
    QPushButton* btNotAgree;

protected:
    void reject() override;                      // Escape answers "Not Agree"
    void showEvent(QShowEvent* event) override;  // opens centred on the screen
};

}  // namespace kv::app
