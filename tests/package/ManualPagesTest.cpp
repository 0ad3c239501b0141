// The desktop program's manual page against the program: the view's context menu is listed in the
// order the menu shows it, and every key of the view's menu and of the replay window (their
// shortcuts and the Alt keys of the replay's controls) is named where the page speaks of them.

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "tests/ui/ViewTestSupport.h"
#include "ui/ReplayWindow.h"

namespace kestrune::testing {
namespace {

// The raw lines of the page from the heading `from` up to the next heading.
QStringList Section(const QString& from) {
  QFile file(QStringLiteral(KESTRUNE_DESKTOP_MANUAL_PAGE));
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", KESTRUNE_DESKTOP_MANUAL_PAGE);
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  const qsizetype first = lines.indexOf(".SH " + from);
  if (first < 0) qFatal("the manual page has no section %s", qPrintable(from));
  QStringList section;
  for (qsizetype i = first + 1; i < lines.size() && !lines[i].startsWith(".SH "); ++i)
    section.append(lines[i]);
  return section;
}

// The words a reader sees in some lines of the page: macros dropped, quotes and escapes resolved.
QString Words(const QStringList& lines) {
  QStringList words;
  for (QString line : lines) {
    if (line.startsWith('.')) {
      const qsizetype space = line.indexOf(' ');
      line = space < 0 ? QString() : line.mid(space + 1);
      line.remove('"');
    }
    line.replace(QStringLiteral("\\[u2026]"), QStringLiteral("\u2026"));
    line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    line.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    words.append(line);
  }
  return words.join(' ').simplified();
}

// A key as the page writes it: Ctrl+plus and Ctrl+minus, not Ctrl++ and Ctrl+-.
QString PageKey(const QKeySequence& shortcut) {
  QString key = shortcut.toString(QKeySequence::PortableText);
  if (key.endsWith(QStringLiteral("++")))
    key = key.chopped(1) + QStringLiteral("plus");
  else if (key.endsWith(QStringLiteral("+-")))
    key = key.chopped(1) + QStringLiteral("minus");
  return key;
}

bool NamesKey(const QString& words, const QString& key) {
  const QRegularExpression named("(^|[\\s,(])" + QRegularExpression::escape(key) + "($|[\\s,.):])");
  return named.match(words).hasMatch();
}

}  // namespace

class ManualPagesTest : public TViewTest {
  Q_OBJECT

 private slots:
  void init() { OpenView(); }
  void cleanup() { ClosePanel(); }

  void contextMenuAsTheMenuShowsIt() {
    // The page lists the entries after "Opens the context menu:", up to the next entry.
    const QStringList view = Section(QStringLiteral("THE VIEW WINDOW"));
    const qsizetype opens = view.indexOf(QStringLiteral("Opens the context menu:"));
    QVERIFY(opens >= 0);
    QStringList listLines;
    for (qsizetype i = opens + 1; i < view.size() && !view[i].startsWith(QStringLiteral(".TP")) &&
                                  !view[i].startsWith(QStringLiteral(".PP"));
         ++i)
      listLines.append(view[i]);
    QString list = Words(listLines);
    if (list.endsWith(QStringLiteral(" ."))) list.chop(2);
    const QStringList listed = list.split(QRegularExpression(QStringLiteral(" , | and ")));

    QStringList shown;
    QList<QKeySequence> shortcuts;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        shown.append(action->text());
        shortcuts.append(action->shortcut());
      }
      menu->close();
    });
    poll.start(10);
    QWidget* focus = View().focusWidget() != nullptr ? View().focusWidget() : &View();
    QTest::keyClick(focus, Qt::Key_Menu);
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(listed, shown);

    const QString words = Words(view);
    for (const QKeySequence& shortcut : shortcuts)
      QVERIFY2(NamesKey(words, PageKey(shortcut)), qPrintable(PageKey(shortcut)));
  }

  void replayKeysAsTheWindowTakesThem() {
    const QString words = Words(Section(QStringLiteral("THE REPLAY")));
    TReplayWindow& replay = View().Replay();
    QStringList keys;
    for (const QAction* action : replay.findChildren<QAction*>())
      if (!action->shortcut().isEmpty()) keys.append(PageKey(action->shortcut()));
    QVERIFY(keys.contains(QStringLiteral("Ctrl+Shift+Left")));
    // The controls reached with Alt and a letter, each named too.
    QStringList controls;
    for (const QLabel* label : replay.findChildren<QLabel*>()) controls.append(label->text());
    for (const QAbstractButton* button : replay.findChildren<QAbstractButton*>())
      controls.append(button->text());
    int mnemonics = 0;
    for (const QString& text : controls) {
      const qsizetype amp = text.indexOf('&');
      if (amp < 0 || amp + 1 >= text.size() || text[amp + 1] == '&') continue;
      ++mnemonics;
      keys.append(QStringLiteral("Alt+") + text[amp + 1].toUpper());
      const QString name = QString(text).remove('&').section(QStringLiteral(" ("), 0, 0);
      QVERIFY2(words.contains(name), qPrintable(name));
    }
    QVERIFY(mnemonics >= 4);
    for (const QString& key : keys) QVERIFY2(NamesKey(words, key), qPrintable(key));
  }
};

}  // namespace kestrune::testing

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(kestrune::testing::ManualPagesTest)
#include "ManualPagesTest.moc"
