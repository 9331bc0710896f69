#include "readout/ui/sound_output.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "readout/stepper.h"

namespace strandly::readout {

QtSoundOutput::QtSoundOutput(const QString& folder, QObject* parent) : QObject(parent) {
  // Without an output device nothing is loaded now; play() loads on first use once one
  // is there.
  if (QMediaDevices::audioOutputs().isEmpty())
    return;
  const QDir dir(folder);
  for (const char* name : kSoundFiles)
    effectFor(dir.filePath(QString::fromLatin1(name)));
}

QtSoundOutput::~QtSoundOutput() = default;

QSoundEffect* QtSoundOutput::effectFor(const QString& path) {
  const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const auto found = m_effects.constFind(file);
  if (found != m_effects.constEnd())
    return found.value();
  // A missing file gets no effect at all, and is looked for again next time.
  if (!QFileInfo(file).isFile())
    return nullptr;
  auto* effect = new QSoundEffect(this);
  effect->setSource(QUrl::fromLocalFile(file));
  m_effects.insert(file, effect);
  return effect;
}

bool QtSoundOutput::hasDevice() const {
  return !QMediaDevices::audioOutputs().isEmpty();
}

void QtSoundOutput::play(const QString& path) {
  // Without an output device there is nothing to play on; asking again each time lets a
  // device plugged in later be used.
  if (QMediaDevices::audioOutputs().isEmpty())
    return;
  QSoundEffect* effect = effectFor(path);
  if (effect == nullptr)
    return;
  for (QSoundEffect* other : std::as_const(m_effects)) {
    if (other->isPlaying())
      other->stop();
  }
  // An effect that failed to load stays silent: play() ignores it.
  effect->play();
}

}  // namespace strandly::readout
