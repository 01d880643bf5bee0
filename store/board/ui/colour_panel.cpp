/*
 * Shows one label per store colour key, painted in that key's current colour, in a three-column
 * grid. Double-clicking a label opens the colour chooser, and a chosen colour is written to the
 * model's settings file. The model then reloads its whole colour cache, so the board repaints, and
 * only that label is repainted here. The chooser can be passed in; without one, QColorDialog is
 * used.
 */
#include "colour_panel.h"
#include "core/settings.h"
#include "orderdesk/order_record.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

namespace qx::store {

namespace {
constexpr int LabelsPerRow = 3;

// A label that acts on a double click only: a stray click while the panel is
// open must not open the colour dialog.
class ColourLabel : public QLabel {
public:
    ColourLabel(const QString &caption, std::function<void()> onDoubleClick, QWidget *parent)
        : QLabel(caption, parent)
        , m_onDoubleClick(std::move(onDoubleClick))
    {
        setAlignment(Qt::AlignCenter);
        setToolTip(QStringLiteral("두 번 눌러 색상 변경"));
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Only a left double-click opens the chooser.
        if (event->button() == Qt::LeftButton)
            m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};
} // namespace

ColourPanel::ColourPanel(BoardModel &model, QWidget *parent, ColourChooser chooser)
    : QDialog(parent)
    , m_model(model)
    , m_chooser(chooser ? std::move(chooser) : [](const QColor &current, QWidget *owner) {
        return QColorDialog::getColor(current, owner);
    })
{
    setWindowTitle(QStringLiteral("색상 안내"));
    auto *grid = new QGridLayout(this);
    int i = 0;
    for (const orderdesk::ColourKey &key : orderdesk::storeColourKeys()) {
        const QString name = QString::fromLatin1(key.key);
        auto *label = new ColourLabel(QString::fromUtf8(key.caption), [this, name] { choose(name); }, this);
        m_labels.insert(name, label);
        paint(name);
        // Key i goes to row i / 3, column i % 3; the fifth key (i = 4) lands in row 1, column 1.
        grid->addWidget(label, i / LabelsPerRow, i % LabelsPerRow);
        ++i;
    }
}

QLabel *ColourPanel::labelOf(const QString &colourKey) const
{
    return m_labels.value(colourKey);
}

void ColourPanel::choose(const QString &colourKey)
{
    const QColor chosen = m_chooser(m_model.colourOf(colourKey), this);
    // QColorDialog returns an invalid colour on cancel, so nothing is saved.
    if (!chosen.isValid())
        return;
    // The order matters: the ini is written first, the model reloads from it, and the label is
    // painted from the reloaded model.
    SetIniColor(m_model.settingsFile(), QStringLiteral("Status"), colourKey, chosen);
    m_model.reloadColours();
    paint(colourKey);
}

void ColourPanel::paint(const QString &colourKey)
{
    m_labels.value(colourKey)->setStyleSheet(QStringLiteral("background:%1; border:1px solid #888; padding:6px;")
                                                 .arg(m_model.colourOf(colourKey).name()));
}

} // namespace qx::store
