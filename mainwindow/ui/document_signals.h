#pragma once

#include <QObject>

#include "document/sequence_document.h"

namespace strandly::mainwindow {

// The document's changes as a Qt signal, for the main window and the tool windows.
class DocumentSignals : public QObject {
  Q_OBJECT

 public:
  DocumentSignals(document::SequenceDocument& document, QObject* parent) : QObject(parent) {
    document.setListener([this](unsigned changes) { emit changed(changes); });
  }

 signals:
  // SequenceDocument::Change bits.
  void changed(unsigned changes);
};

}  // namespace strandly::mainwindow
