// Writes the tuner's program icon as PNG files for the desktop's icon theme,
// drawn by the same code as the window's icon: write_icons DIR SIZE...
// gives DIR/SIZExSIZE/apps/tuner.png for each size.

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

#include "tuner/app/SkinArt.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: write_icons DIR SIZE...\n");
    return 2;
  }
  for (const QString& text : args.mid(1)) {
    const int size = text.toInt();
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.first()).arg(size);
    if (size <= 0 || !QDir().mkpath(folder) ||
        !app::art::ProgramIcon(size).save(folder + QStringLiteral("/tuner.png"))) {
      std::fprintf(stderr, "write_icons: cannot write the %s pixel icon under %s\n", qPrintable(text),
                   qPrintable(args.first()));
      return 1;
    }
  }
  return 0;
}
