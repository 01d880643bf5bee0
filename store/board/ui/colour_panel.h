#pragma once
#include "store/board/board_model.h"

#include <QDialog>
#include <functional>

class QLabel;

namespace qx::store {

// "색상 안내": one label per row colour of the board in its colour; a double
// click on a label asks for a new colour, stores it and repaints the board.
class ColourPanel : public QDialog {
    Q_OBJECT
public:
    // Asks for a colour starting from `current`; an invalid colour is no choice.
    using ColourChooser = std::function<QColor(const QColor &current, QWidget *parent)>;

    explicit ColourPanel(BoardModel &model, QWidget *parent = nullptr, ColourChooser chooser = {});

    // The label of a colour key ("CB_9"); nullptr for an unknown key.
    QLabel *labelOf(const QString &colourKey) const;

private:
    void choose(const QString &colourKey);
    void paint(const QString &colourKey);

    BoardModel &m_model;
    ColourChooser m_chooser;
    QHash<QString, QLabel *> m_labels;
};

} // namespace qx::store
