#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace strandly::widgets {

class SequenceEdit;

// A sequence typed or pasted by the user, with the buttons that clean it: Base extraction
// in upper or lower case, the reverse complement, and (optionally) Reset. It keeps the
// buttons' enabled states: extraction is offered while the text is as typed, the complement
// once the text holds extracted letters. The search, similarity and primer check windows
// take their sequences through it.
class SequenceInput : public QWidget {
  Q_OBJECT

 public:
  // Object names of the parts, as the windows (and their tests) know them; `reset` null
  // for an input without its own Reset button.
  struct Names {
    const char* box;
    const char* upper;
    const char* lower;
    const char* complement;
    const char* reset = nullptr;
  };
  // Where Reset goes among the buttons. RoomOnly: no Reset here, but the room of one that
  // comes last, so that the buttons stand right under those of an input with Reset last.
  enum class ResetPlace { First, Last, RoomOnly };

  SequenceInput(const Names& names, const QString& label, ResetPlace resetPlace,
                QWidget* parent = nullptr);

  SequenceEdit* box() const { return m_box; }
  QLabel* label() const { return m_label; }
  QToolButton* upperButton() const { return m_upper; }
  QToolButton* lowerButton() const { return m_lower; }
  QToolButton* complementButton() const { return m_complement; }
  QToolButton* resetButton() const { return m_reset; }

  // The text holds extracted (or complemented) letters and was not edited since.
  bool cleaned() const { return m_cleaned; }
  // Empties the box; every button but Reset is then disabled.
  void clear();
  // Replaces the text as a paste would, with the caret after it.
  void setText(const std::string& text);
  // While this answers true, text changes are a re-layout (a new font), not edits.
  void setIgnoreChanges(std::function<bool()> ignore) { m_ignore = std::move(ignore); }
  // Enter in the box runs this (nothing when unset).
  void setEnterAction(std::function<void()> action) { m_enter = std::move(action); }

  // The buttons' actions, as a click runs them.
  void extractClick(bool upper);
  void complementClick();

 signals:
  // The user changed the text (typing, paste, cut, or the cleaning buttons before their
  // own signal).
  void edited();
  // The letters were extracted (`upper`: in upper case); `empty` when none were left.
  void extracted(bool upper, bool empty);
  void complemented();
  // The Reset button was pressed (the window decides what it resets).
  void resetClicked();

 private:
  void textChanged();
  void paste();

  SequenceEdit* m_box = nullptr;
  QLabel* m_label = nullptr;
  QToolButton* m_upper = nullptr;
  QToolButton* m_lower = nullptr;
  QToolButton* m_complement = nullptr;
  QToolButton* m_reset = nullptr;
  bool m_cleaned = false;
  std::function<bool()> m_ignore;
  std::function<void()> m_enter;
};

}  // namespace strandly::widgets
