/*
 * Stores what the self-test worker shows under one mutex: a new description replaces the last,
 * while status texts and gauge positions pile up in call order. The getters copy under the same
 * lock, so they may be called while the worker still writes.
 */
#include "tasks/THeadlessSmartTestView.h"

namespace kv {

void THeadlessSmartTestView::SetDescription(const std::string& text) {
    std::lock_guard lock(fMutex);
    fDescription = text;
}

void THeadlessSmartTestView::SetTestText(const std::string& text) {
    std::lock_guard lock(fMutex);
    fTexts.push_back(text);
}

void THeadlessSmartTestView::SetGauge(int tenths) {
    std::lock_guard lock(fMutex);
    fGauges.push_back(tenths);
}

std::string THeadlessSmartTestView::Description() const {
    std::lock_guard lock(fMutex);
    return fDescription;
}

std::vector<std::string> THeadlessSmartTestView::Texts() const {
    std::lock_guard lock(fMutex);
    return fTexts;
}

std::vector<int> THeadlessSmartTestView::Gauges() const {
    std::lock_guard lock(fMutex);
    return fGauges;
}

}  // namespace kv
