#include "mainwindow/ui/main_window.h"

#include <QProgressBar>
#include <QTabWidget>

#include <optional>
#include <vector>

#include "core/alphabet.h"
#include "core/layouts.h"
#include "core/translation.h"
#include "records/feature_edit.h"
#include "records/record.h"
#include "widgets/job_bar.h"
#include "widgets/sequence_edit.h"

namespace strandly::mainwindow {

using widgets::SequenceEdit;

void TFmStrandly::fillPage(Page page, std::string&& text) {
  SequenceEdit* box = m_boxes[page];
  box->setFont(m_displayFont);
  box->setText(std::move(text));
  box->setSelection(0, 0);
}

// ---------------------------------------------------------------- tool buttons

void TFmStrandly::extract(bool upper) {
  // The job works on a copy: the box may change (and cancel it) while it runs.
  auto source = std::make_shared<const std::string>(dnaText());
  struct Extracted {
    core::ExtractionResult result;
    std::size_t recordCount = 0;
    std::string numbered;
    std::optional<std::vector<records::PlacedFeature>> followed;
  };
  auto out = std::make_shared<Extracted>();
  // Features that follow the page's edits move with the letters the extraction keeps, on
  // the job's copies; a cancelled job leaves the document's own as they are.
  out->followed = m_document.featuresToFollow();
  const int perLine = m_settings.dnaPerLine;
  auto work = [source, out, upper, perLine](const ProgressSink& progress,
                                            const CancelFlag& cancel) {
    // A record file's header, feature and footer lines are not sequence: only its sequence
    // lines are extracted. Plain text is extracted as it stands.
    std::string_view text = *source;
    std::string sequenceLines;
    if (records::DetectFormat(text) != records::RecordFormat::PlainText) {
      sequenceLines = records::SequenceLines(text, &out->recordCount);
      text = sequenceLines;
      // Letters typed into a record's layout again: its positions are no longer the page's.
      out->followed.reset();
    } else if (out->followed) {
      records::FollowExtraction(*out->followed, text);
    }
    ThrowIfCancelled(&cancel);
    out->result = core::ExtractWithComposition(text, progress);
    sequenceLines = std::string();
    ThrowIfCancelled(&cancel);
    if (upper) {
      core::ToUpperAscii(out->result.Bases);
    } else {
      core::ToLowerAscii(out->result.Bases);
    }
    ThrowIfCancelled(&cancel);
    if (!out->result.Bases.empty())
      out->numbered = core::NumberedLayout(out->result.Bases, perLine);
  };
  auto apply = [this, out] {
    if (out->result.Bases.empty()) {
      // Nothing was kept: the document returns to its empty state.
      m_boxes[DNA]->clear();
      return;
    }
    m_boxes[DNA]->setText(std::move(out->result.Bases));
    m_document.extracted(std::move(out->result.Composition), out->recordCount,
                         std::move(out->followed));
    setStatus(0, compositionText());
    fillPage(DNAN, std::move(out->numbered));
    updateCommandStates();
  };
  runJob(DnaPerLine, m_jobs->background(source->size(), kBackgroundFrom), std::move(work),
         std::move(apply));
}

void TFmStrandly::SBBASEClick() {
  extract(true);
}
void TFmStrandly::SBbaseLClick() {
  extract(false);
}

// Complement and Reverse: once the strand is made, its page is shown and filled.
void TFmStrandly::fillStrandPage(Page page,
                                 std::string (*make)(std::string_view, const ProgressSink&)) {
  auto source = std::make_shared<const std::string>(dnaText());
  auto out = std::make_shared<std::string>();
  auto work = [source, out, make](const ProgressSink& progress, const CancelFlag&) {
    *out = make(*source, progress);
  };
  auto apply = [this, out, page] {
    m_pages->setCurrentIndex(page);
    setStatus(0, {});
    setStatus(1, {});
    fillPage(page, std::move(*out));
    m_document.setPageFilled(page);
    updateCommandStates();
    showPosition(page);
  };
  runJob(0, m_jobs->background(source->size(), kBackgroundFrom), std::move(work), std::move(apply));
}

void TFmStrandly::SBCompClick() {
  fillStrandPage(Complement, [](std::string_view text, const ProgressSink& sink) {
    return core::ReverseComplement(text, sink);
  });
}

void TFmStrandly::SBReverseClick() {
  fillStrandPage(Reverse, [](std::string_view text, const ProgressSink& sink) {
    return core::ReverseText(text, sink);
  });
}

void TFmStrandly::SBTranslationClick() {
  auto source = std::make_shared<const std::string>(dnaText());
  struct Translated {
    std::string protein, numbered, codons;
  };
  auto out = std::make_shared<Translated>();
  const int aaPerLine = m_settings.aaPerLine;
  const int codonsPerLine = m_settings.codonsPerLine;
  auto work = [source, out, aaPerLine, codonsPerLine](const ProgressSink& progress,
                                                      const CancelFlag& cancel) {
    // Each layout's progress continues from where the bar stands.
    int at = 0;
    const ProgressSink sink = [&at, &progress](int value) {
      at = value;
      if (progress)
        progress(value);
    };
    out->protein = core::Translate(*source, sink);
    ThrowIfCancelled(&cancel);
    out->numbered = core::NumberedLayout(out->protein, aaPerLine, core::kNumberGroup, sink, at);
    ThrowIfCancelled(&cancel);
    out->codons = core::CodonLayout(*source, out->protein, codonsPerLine, sink, at);
  };
  auto apply = [this, out] {
    m_document.setPageFilled(DNAA);
    m_pages->setCurrentIndex(DNAA);
    setStatus(0, {});
    setStatus(1, {});
    updateCommandStates();
    fillPage(AAN, std::move(out->numbered));
    fillPage(DNAA, std::move(out->codons));
    fillPage(AminoAcid, std::move(out->protein));
    showPosition(DNAA);
  };
  runJob(CodonsPerLine | AaPerLine, m_jobs->background(source->size(), kBackgroundFrom / 2),
         std::move(work), std::move(apply));
}

void TFmStrandly::runJob(unsigned layouts, bool inBackground, widgets::JobBar::Work work,
                         widgets::JobBar::Apply apply, std::function<void(const QString&)> failed) {
  if (m_jobs->running())
    return;
  m_jobLayouts = layouts;
  m_jobs->run(inBackground, std::move(work), std::move(apply), std::move(failed));
  // Work done at once on this thread has ended already.
  if (!m_jobs->running())
    m_jobLayouts = 0;
}

void TFmStrandly::beginRestrictionMap() {
  m_progress->setValue(0);
  m_pages->setCurrentIndex(RestrictionMap);
  setStatus(0, {});
  setStatus(1, {});
  m_document.setPageFilled(RestrictionMap);
  updateCommandStates();
}

}  // namespace strandly::mainwindow
