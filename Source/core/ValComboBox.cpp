/*
 * Combo box whose Clear empties both its items and its value list.
 */
#include "core/ValComboBox.h"

TValComboBox::TValComboBox(QWidget* parent) : QComboBox(parent) {}

void TValComboBox::Clear()
{
    clear();
    values_.clear();
}
