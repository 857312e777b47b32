/*
 * Adds only a distinct type to Button, which qobject_cast can recognise.
 */
#include "screens/views/QVRButton.h"

QVRButton::QVRButton(QWidget* parent)
    : Button(parent) {}
