#pragma once
// Loads, saves and validates the part controllers of one wizard together, in their order.
#include <QList>

class TDataConvertController;

class TConvertSessionFormMapper {
public:
    void AddController(TDataConvertController *controller) { FControllers.append(controller); }
    void LoadAll();
    void SaveAll();
    // False at the first controller that refuses; the rest are not asked.
    bool ValidateAll();

private:
    QList<TDataConvertController *> FControllers;  // not owned
};
