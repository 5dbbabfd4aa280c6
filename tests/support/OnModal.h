#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

namespace orvalis::testing {

// Runs `step` on the modal dialog of type D once it is up, from the event loop.
template <typename D> void OnModal(QObject* context, std::function<void(D*)> step) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(dialog);
        }
    });
    timer->start(20);
}

} // namespace orvalis::testing
