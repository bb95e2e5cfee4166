#pragma once
#include <QObject>

// Base of the data module: a non-visual owner of connections, queries and storage. It adds
// nothing of its own.
class TBaseData : public QObject {
    Q_OBJECT
public:
    explicit TBaseData(QObject* parent = nullptr) : QObject(parent) {}
};
