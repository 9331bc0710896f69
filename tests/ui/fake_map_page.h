#pragma once

// The restriction map page hosted on a stand-in context, with its own progress bar and
// Cancel button, as the program's tool set hosts it in the main window.

#include <QColor>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string_view>

#include "restriction/ui/map_view.h"
#include "tests/ui/fake_tool_context.h"
#include "widgets/data_folder.h"
#include "widgets/job_bar.h"

class FakeMapPage {
 public:
  explicit FakeMapPage(FakeToolContext& context) {
    m_host.setObjectName("MapPageHost");
    auto* layout = new QVBoxLayout(&m_host);
    m_bar = new QProgressBar;
    m_cancel = new QPushButton("Cancel");
    m_jobs = new strandly::widgets::JobBar(m_bar, m_cancel, &m_host);
    strandly::restriction::MapPageContext page;
    page.report = context.pageBox(FakeToolContext::RestrictionMap);
    page.jobs = m_jobs;
    page.text = [&context] { return std::string_view(context.dnaText()); };
    page.font = [&context] { return context.displayFont(); };
    page.textColour = [] { return QColor(Qt::black); };
    page.startFolder = [] { return QString(); };
    page.dataFolder = [] { return strandly::widgets::DataFolder().toStdString(); };
    // The host shows the page once a map is ready (the main window also marks it built).
    page.begin = [this, &context] {
      ++m_begun;
      context.requestPage(FakeToolContext::RestrictionMap);
    };
    page.status = [this](const QString& text) { m_status = text; };
    m_view = new strandly::restriction::RestrictionMapView(std::move(page));
    layout->addWidget(m_view, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
  }

  strandly::restriction::RestrictionMapView& view() { return *m_view; }
  // The widget holding the page: resize or show it as the main window's page.
  QWidget& host() { return m_host; }
  strandly::widgets::JobBar& jobs() { return *m_jobs; }
  QProgressBar* bar() const { return m_bar; }
  // The last text the page put into the status line (the base under the mouse).
  QString status() const { return m_status; }
  // How often the page told its host that a map is ready (or refused).
  int begun() const { return m_begun; }

 private:
  QWidget m_host;
  QProgressBar* m_bar = nullptr;
  QPushButton* m_cancel = nullptr;
  strandly::widgets::JobBar* m_jobs = nullptr;
  strandly::restriction::RestrictionMapView* m_view = nullptr;
  QString m_status;
  int m_begun = 0;
};
