/*
 * Goes through the visible wrapped labels of all visible top-level windows and reports those lower
 * than Qt's heightForWidth asks for.
 */
#include "cut_text_check.h"

#include <QApplication>
#include <QLabel>

namespace scenes {

std::vector<std::string> cut_texts() {
    std::vector<std::string> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (const QLabel* l : top->findChildren<QLabel*>()) {
            if (!l->isVisible() || !l->wordWrap() || l->text().isEmpty())
                continue;
            // A label 30 px high that needs 48 is reported with "(30 of 48 px)"; equal heights
            // pass.
            const int need = l->heightForWidth(l->width());
            if (l->height() < need)
                out.push_back(l->text().left(40).toStdString() + " (" +
                              std::to_string(l->height()) + " of " + std::to_string(need) + " px)");
        }
    }
    return out;
}

} // namespace scenes
