/*
 * Builds three modal dialogs in code, with fixed pixel sizes passed through Px. The confirmation
 * box creates its labels and buttons once, and each question then fills the texts and picks the
 * buttons before running the box. The agreement dialog leaves its answer in a public field, which
 * the start-up sequence reads after exec() returns. Widgets and layouts belong to their dialog
 * through Qt parentage, so nothing is deleted by hand.
 */
#include "app/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Placement.h"
#include "app/UiScale.h"

namespace kv::app {

namespace {

// The parent owns the button, but the caller still has to put it into a layout. The name becomes
// the object name, by which style sheets and findChild can reach the button.
QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(Px(90));
    return b;
}

// The text is read as Latin-1 further down, so a character outside that set would show up wrong.
// Each line break starts a new paragraph in the text field, and a double one leaves an empty
// paragraph between two blocks.
const char* kAgreementText =
    "KELVORA is a diagnostic tool for disk drives.\n\n"
    "The surface tests read every block of the drive you choose, and the ERASE test overwrites the range you give "
    "it: all data in that range is lost and cannot be recovered.\n\n"
    "Drive commands are sent directly to the drive. Some drives, bridges and controllers answer them wrongly; "
    "use the program at your own risk and keep backups of your data.\n\n"
    "The program is provided as is, without warranty of any kind. By choosing \"Agree\" you accept these terms.";

}  // namespace

TfmError::TfmError(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmError"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(Px(24), Px(20), Px(24), Px(16));
    v->setSpacing(Px(8));
    sLabelFX1 = new QLabel(this);
    sLabelFX1->setObjectName(QStringLiteral("sLabelFX1"));
    sLabelFX2 = new QLabel(this);
    sLabelFX2->setObjectName(QStringLiteral("sLabelFX2"));
    for (QLabel* l : {sLabelFX1, sLabelFX2}) {
        l->setAlignment(Qt::AlignCenter);
        KeepRelativeFont(l, 1.15, false);
        v->addWidget(l);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    btOK = MakeButton(QStringLiteral("OK"), "btOK", this);
    btYes = MakeButton(QStringLiteral("Yes"), "btYes", this);
    btNo = MakeButton(QStringLiteral("No"), "btNo", this);
    for (QPushButton* b : {btOK, btYes, btNo}) row->addWidget(b);
    row->addStretch();
    v->addSpacing(Px(8));
    v->addLayout(row);
    // "OK" and "Yes" end with the same code, so a caller cannot tell them apart and should offer
    // one or the other.
    connect(btOK, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btNo, &QPushButton::clicked, this, [this] { done(mrNo); });
}

// Takes buttons as a bit mask: btnYes | btnNo is 6, which shows "Yes" and "No" and hides "OK".
// Texts, visibility and default button are set anew on each call, so one box can serve many
// questions.
int TfmError::Ask(const QString& caption, const QString& line1, const QString& line2, int buttons) {
    setWindowTitle(caption);
    sLabelFX1->setText(line1);
    sLabelFX2->setText(line2);
    sLabelFX2->setVisible(!line2.isEmpty());
    btOK->setVisible(buttons & btnOK);
    btYes->setVisible(buttons & btnYes);
    btNo->setVisible(buttons & btnNo);
    // The safe answer has the focus, so Enter never confirms an erase by accident.
    (buttons & btnNo ? btNo : buttons & btnYes ? btYes : btOK)->setDefault(true);
    // Hidden widgets take no room in the layout, so the box is sized only after the texts and
    // buttons are settled.
    adjustSize();
    const int r = exec();
    // Escape or the title bar's close button makes exec() return 0 (QDialog::Rejected), which
    // becomes mrNo here. That holds for a box with only "OK" too: closing it gives mrNo, pressing
    // the button mrYes.
    return r == mrYes ? mrYes : mrNo;
}

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(Px(28), Px(22), Px(28), Px(18));
    v->setSpacing(Px(6));
    lbTitle = new QLabel(QStringLiteral("KELVORA v4.0"), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    KeepRelativeFont(lbTitle, 1.8, true);
    // Gets no text here; whoever opens the box fills it through the public field.
    lbBuild = new QLabel(this);
    lbBuild->setObjectName(QStringLiteral("lbBuild"));
    auto* credit = new QLabel(QStringLiteral("Developed by the Kelvora team"), this);
    auto* thanks = new QLabel(QStringLiteral("Thanks to everyone who reported drives, bridges and bugs"), this);
    auto* site = new QHBoxLayout;
    site->addWidget(new QLabel(QStringLiteral("Support Site: "), this));
    // Both %1 places take the same address, once as the target and once as the visible text.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(kSupportSite)), this);
    link->setObjectName(QStringLiteral("lbSite"));
    link->setOpenExternalLinks(true);
    site->addWidget(link);
    site->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(lbTitle), static_cast<QWidget*>(lbBuild), static_cast<QWidget*>(credit),
                       static_cast<QWidget*>(thanks)})
        v->addWidget(w);
    v->addLayout(site);
    auto* ok = MakeButton(QStringLiteral("OK"), "btOK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    v->addSpacing(Px(8));
    v->addLayout(row);
}

// These window flags keep the title but leave out the close button, so the user answers with one
// of the two buttons or with Escape.
TfmLicense::TfmLicense(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fmLicense"));
    setWindowTitle(QStringLiteral("License Agreement"));
    resize(Px(480), Px(340));
    auto* v = new QVBoxLayout(this);
    // A rich text field: a plain text field would lay every line out flush left.
    MemText = new QTextEdit(this);
    MemText->setObjectName(QStringLiteral("MemText"));
    MemText->setReadOnly(true);
    MemText->setPlainText(QLatin1String(kAgreementText));
    // Centre every paragraph of the agreement.
    QTextCursor all(MemText->document());
    // The cursor has to span the document after the text is set, since the alignment belongs to
    // the paragraphs that exist at that moment. Merging changes the alignment alone and keeps
    // their other format properties.
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    v->addWidget(MemText);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btAgree = MakeButton(QStringLiteral("Agree"), "btAgree", this);
    btNotAgree = MakeButton(QStringLiteral("Not Agree"), "btNotAgree", this);
    row->addWidget(btAgree);
    row->addWidget(btNotAgree);
    row->addStretch();
    v->addLayout(row);
    connect(btAgree, &QPushButton::clicked, this, [this] {
        // done() does not pass through reject(), so each button stores its own answer before it
        // closes the dialog.
        LicenseResult = mrYes;
        done(mrYes);
    });
    connect(btNotAgree, &QPushButton::clicked, this, [this] {
        LicenseResult = mrNo;
        done(mrNo);
    });
}

void TfmLicense::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

// Escape arrives here without a button click. Storing mrNo keeps LicenseResult from staying 0,
// though the start-up sequence takes anything but mrYes as a refusal.
void TfmLicense::reject() {
    LicenseResult = mrNo;
    QDialog::reject();
}

}  // namespace kv::app
