// Workers reach their windows from their own threads: the call runs on the
// window's (user interface) thread while the worker waits, and a window the
// task let go of is deleted on that thread too.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <memory>
#include <utility>

namespace kv::app {

template <class F>
void RunOnGui(QObject* window, F&& f) {
    if (QThread::currentThread() == window->thread())
        f();
    else
        QMetaObject::invokeMethod(window, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

// The window as a task keeps it: the last holder may be a worker thread.
template <class View, class Window>
std::shared_ptr<View> SharedWindow(Window* window) {
    return std::shared_ptr<View>(window, [window](View*) { window->deleteLater(); });
}

}  // namespace kv::app
