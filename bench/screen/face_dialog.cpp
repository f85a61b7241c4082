// The floor of the start-up measure: a bare Qt dialog that shows one
// picture (the main window's face) and nothing else. Run by the screen
// benchmark with the picture file as its argument.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <utility>

namespace {

class FaceDialog final : public QDialog {
 public:
  explicit FaceDialog(QPixmap face)
      : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), face_(std::move(face)) {
    resize(face_.size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(0, 0, face_);
  }

 private:
  QPixmap face_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: morvakin_face_dialog PICTURE\n");
    return 2;
  }
  const QImage face(QString::fromLocal8Bit(argv[1]));
  if (face.isNull()) {
    std::fprintf(stderr, "morvakin_face_dialog: cannot read the picture %s\n", argv[1]);
    return 1;
  }
  FaceDialog dialog(QPixmap::fromImage(face));
  return dialog.exec();
}
