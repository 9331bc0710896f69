#pragma once

#include <QString>

#include "core/result.h"
#include "widgets/message_box.h"

class QWidget;

namespace strandly::widgets {

// The one place where the core's refusals meet the windows: a warning box with the
// refusal's message, set into `format` at %1 where a window says what was not done.
inline void ShowRefusal(QWidget* parent, const Refusal& refusal,
                        const QString& format = QStringLiteral("%1")) {
  MessageBox::warning(parent, format.arg(QString::fromStdString(refusal.message)));
}

}  // namespace strandly::widgets
