// The yardstick of printing a report to PDF: an A4 sheet at 300 dpi written by
// QPdfWriter with the texts of the benchmark's report in the same fonts and
// places, nothing read from a database and no format parsed.
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
  writer.setResolution(300);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  const double scale = writer.width() / 700.0;
  QFont serif(QStringLiteral("Noto Serif CJK SC"));
  const auto text = [&](int x, int y, int w, int h, int pixels, bool bold, const QString& value) {
    serif.setPixelSize(static_cast<int>(pixels * scale));
    serif.setBold(bold);
    painter.setFont(serif);
    painter.drawText(QRectF(x * scale, y * scale, w * scale, h * scale), Qt::TextWordWrap, value);
  };
  text(0, 14, 700, 34, 24, true, QStringLiteral("医学影像科"));
  text(0, 52, 700, 32, 22, true, QStringLiteral("CT检查诊断报告单"));
  painter.drawLine(QPointF(20 * scale, 92 * scale), QPointF(660 * scale, 92 * scale));
  const char* labels[] = {"姓名：",     "性别：",     "年龄：",    "检查号：",
                          "检查日期：", "检查部位：", "检查方式："};
  for (int i = 0; i < 7; ++i)
    text(20 + (i % 4) * 160, 106 + (i / 4) * 32, 80, 22, 16, false, QString::fromUtf8(labels[i]));
  text(20, 180, 270, 22, 16, true, QStringLiteral("CT所见："));
  text(20, 204, 640, 286, 16, false,
       QStringLiteral("两肺纹理清晰，未见明确实质性病变。纵隔居中，心影大小形态正常。"));
  text(20, 500, 270, 22, 16, true, QStringLiteral("诊断意见："));
  text(20, 524, 640, 166, 16, false, QStringLiteral("胸部CT平扫未见异常。"));
  painter.drawLine(QPointF(20 * scale, 890 * scale), QPointF(660 * scale, 890 * scale));
  text(20, 902, 80, 22, 16, false, QStringLiteral("报告医生："));
  return painter.end() ? 0 : 1;
}
