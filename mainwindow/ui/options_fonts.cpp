#include "mainwindow/ui/main_window.h"

#include <QFontDialog>
#include <QProgressBar>

#include "core/layouts.h"
#include "mainwindow/ui/option_dialog.h"
#include "widgets/busy_cursor.h"
#include "widgets/job_bar.h"
#include "widgets/sequence_edit.h"

namespace strandly::mainwindow {

using widgets::BusyCursor;
using widgets::SequenceEdit;

// ---------------------------------------------------------------- fonts and options

void TFmStrandly::applyFont(const QFont& font) {
  m_fontChanging = true;
  BusyCursor busy;
  m_displayFont = font;
  for (SequenceEdit* box : m_boxes)
    box->setFont(font);
  emit displayFontApplied();
  m_fontChanging = false;
}

void TFmStrandly::Font1Click() {
  bool ok = false;
  const QFont chosen =
      QFontDialog::getFont(&ok, m_displayFont, this, "Font", QFontDialog::MonospacedFonts);
  if (!ok)
    return;
  applyFont(chosen);
}

void TFmStrandly::relayout(int oldCodons, int oldDna, int oldAa) {
  // A running job whose text is laid out by a changed option would bring the old layout.
  const unsigned changed = (m_settings.codonsPerLine != oldCodons ? CodonsPerLine : 0u) |
                           (m_settings.dnaPerLine != oldDna ? DnaPerLine : 0u) |
                           (m_settings.aaPerLine != oldAa ? AaPerLine : 0u);
  if ((changed & m_jobLayouts) != 0)
    m_jobs->cancel();
  if (m_settings.codonsPerLine != oldCodons) {
    BusyCursor busy;
    m_boxes[DNAA]->clear();
    if (basesExtracted() && translated()) {
      fillPage(DNAA, core::CodonLayout(dnaText(), m_boxes[AminoAcid]->text(),
                                       m_settings.codonsPerLine, progressSink(), 0));
    }
    m_progress->setValue(0);
  }
  if (m_settings.dnaPerLine != oldDna) {
    BusyCursor busy;
    m_boxes[DNAN]->clear();
    if (basesExtracted())
      fillPage(DNAN, core::NumberedLayout(dnaText(), m_settings.dnaPerLine));
    m_progress->setValue(0);
  }
  if (m_settings.aaPerLine != oldAa) {
    BusyCursor busy;
    m_boxes[AAN]->clear();
    if (basesExtracted() && translated()) {
      fillPage(AAN, core::NumberedLayout(m_boxes[AminoAcid]->text(), m_settings.aaPerLine));
    }
    m_progress->setValue(0);
  }
}

void TFmStrandly::MnuFormatClick() {
  const int codons = m_settings.codonsPerLine;
  const int dna = m_settings.dnaPerLine;
  const int aa = m_settings.aaPerLine;
  m_optionDlg->exec();
  relayout(codons, dna, aa);
}

}  // namespace strandly::mainwindow
