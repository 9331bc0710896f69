#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QSoundEffect;

namespace strandly::readout {

// Plays a sound file by its full path and returns at once. A new sound cuts off the one
// still playing; a file that is missing or cannot be played, or a machine without an audio
// output, plays nothing and reports nothing.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual void play(const QString& path) = 0;
  // False when the machine has no audio output, so nothing played can be heard.
  virtual bool hasDevice() const { return true; }
};

// The real output, with QSoundEffect. The read-out's sounds are loaded once when it is made
// (when the machine has an audio output), so the first letter is not late; any other path
// is loaded on its first use.
class QtSoundOutput : public QObject, public SoundOutput {
  Q_OBJECT

 public:
  // `folder` holds the read-out's sound files (a trailing slash is optional).
  explicit QtSoundOutput(const QString& folder, QObject* parent = nullptr);
  ~QtSoundOutput() override;

  void play(const QString& path) override;
  bool hasDevice() const override;

 private:
  QSoundEffect* effectFor(const QString& path);

  QHash<QString, QSoundEffect*> m_effects;  // by absolute path; children of this object
};

// For tests: remembers what would have been played, in order.
class RecordingSoundOutput : public SoundOutput {
 public:
  void play(const QString& path) override { m_paths.append(path); }
  bool hasDevice() const override { return m_hasDevice; }
  void setHasDevice(bool has) { m_hasDevice = has; }

  const QStringList& paths() const { return m_paths; }
  // The file names alone ("a.wav", "error.wav", ...).
  QStringList fileNames() const {
    QStringList names;
    for (const QString& path : m_paths)
      names.append(path.section(QLatin1Char('/'), -1));
    return names;
  }
  // The file names played since the last call.
  QStringList takeFileNames() {
    QStringList names = fileNames();
    m_paths.clear();
    return names;
  }
  void clear() { m_paths.clear(); }

 private:
  QStringList m_paths;
  bool m_hasDevice = true;
};

}  // namespace strandly::readout
