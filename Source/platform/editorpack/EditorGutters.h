#pragma once
// The strips around the text area: the left bar (image marks and line numbers) and the ruler.
#include <QWidget>

class TOleddEditor;

class TEditorLeftbar : public QWidget {
 public:
  explicit TEditorLeftbar(TOleddEditor *editor);
  int PreferredWidth() const;

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  TOleddEditor *FEditor;
};

class TEditorRuler : public QWidget {
 public:
  explicit TEditorRuler(TOleddEditor *editor);
  int PreferredHeight() const;

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  TOleddEditor *FEditor;
};
