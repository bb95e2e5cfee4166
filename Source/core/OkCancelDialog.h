#pragma once

class QDialog;
class QLayout;

// Lays a dialog out as its content above an OK / Cancel button row (captions in the
// application's language); OK accepts the dialog, Cancel rejects it.
void LayOutOkCancelDialog(QDialog* dialog, QLayout* content);
