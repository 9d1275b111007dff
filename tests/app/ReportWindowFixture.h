// A started main window over a simulated drive set, with the stylesheets its
// reports need in the res folder, and the report windows its buttons open.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "app/SMARTForm.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {

class ReportWindowFixture : public ::testing::Test {
protected:
    void Start(std::initializer_list<const char*> resources, const std::string& drives) {
        for (const char* name : resources)
            ASSERT_TRUE(QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR "/res/") + QLatin1String(name),
                                    folder.res() + QLatin1String(name)))
                << name;
        folder.WriteSettings(CurrentVersionSettings("mLeft=0\nmTop=0\n"));
        program = std::make_unique<Program>(TAppOptions{folder.WriteSim(drives), folder.dir(), {}});
        program->main->show();
    }
    void TearDown() override {
        for (TfmSMARTForm* f : Windows()) delete f;
    }

    TfmMain& Main() { return *program->main; }
    void Select(int index) {
        Main().DriveBox->setCurrentIndex(index);
        Main().DriveBoxChange();
    }
    static std::vector<TfmSMARTForm*> Windows() {
        std::vector<TfmSMARTForm*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfmSMARTForm*>(w)) out.push_back(f);
        return out;
    }
    // The one window the click has made (the list of top-level windows has no order).
    TfmSMARTForm* NewWindow(size_t before) {
        EXPECT_TRUE(WaitFor([&] { return Windows().size() > before; }, 5000));
        TfmSMARTForm* made = nullptr;
        for (TfmSMARTForm* f : Windows())
            if (std::find(fSeen.begin(), fSeen.end(), f) == fSeen.end()) {
                EXPECT_EQ(made, nullptr) << "more than one new window";
                made = f;
            }
        fSeen.push_back(made);
        return made;
    }
    // The text the web view shows, once it holds want.
    static QString ShownText(TfmSMARTForm* f, const QString& want) {
        QString text;
        WaitFor(
            [&] {
                bool done = false;
                f->wbReport->page()->toPlainText([&](const QString& t) { text = t, done = true; });
                WaitFor([&] { return done; }, 5000);
                return text.contains(want);
            },
            30000);
        return text;
    }

    ProgramFolder folder;
    std::unique_ptr<Program> program;
    std::vector<TfmSMARTForm*> fSeen;
};

}  // namespace kv::app::test
