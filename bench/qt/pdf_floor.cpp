// The floor of a small report as a whole process: a minimal Qt program that
// starts as the print tool does (a widgets application on the offscreen
// platform) and writes the same text in the same fonts at the same places,
// with the same pictures, on A4 with QPdfWriter.
//
//   tallux_pdf_floor PAGE OUT.pdf
//
// PAGE has one item a line, in points from the page's top left:
//   font ID SIZE FAMILY
//   text PAGE LEFT TOP FONT-ID BOLD TEXT...     (TOP: the line's box)
//   image PAGE LEFT TOP WIDTH HEIGHT FILE
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return 1;
    QPdfWriter w(QString::fromLocal8Bit(argv[2]));
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(72);
    QPainter p(&w);
    QMap<QString, QFont> fonts;
    int page = 1;
    QTextStream s(&in);
    auto toPage = [&](int pg) {
        for (; page < pg; ++page) w.newPage();
    };
    while (!s.atEnd()) {
        const QStringList f = s.readLine().split(QLatin1Char(' '));
        if (f.size() >= 4 && f[0] == QLatin1String("font")) {
            QFont font(f.mid(3).join(QLatin1Char(' ')));
            font.setPointSizeF(f[2].toDouble());
            fonts[f[1]] = font;
        } else if (f.size() >= 7 && f[0] == QLatin1String("text")) {
            toPage(f[1].toInt());
            QFont font = fonts.value(f[4]);
            font.setBold(f[5] == QLatin1String("1"));
            p.setFont(font);
            const QFontMetricsF fm(font);
            p.drawText(QPointF(f[2].toDouble(), f[3].toDouble() + fm.ascent()), f.mid(6).join(QLatin1Char(' ')));
        } else if (f.size() >= 7 && f[0] == QLatin1String("image")) {
            toPage(f[1].toInt());
            p.drawImage(QRectF(f[2].toDouble(), f[3].toDouble(), f[4].toDouble(), f[5].toDouble()),
                        QImage(f.mid(6).join(QLatin1Char(' '))));
        }
    }
    return p.end() ? 0 : 1;
}
