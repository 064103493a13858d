#pragma once
// The run-time class name of an object ("TExcelDataReader"), as the Describe texts and debug lines
// show it. Read from the C++ type information, so no class has to repeat its own name.
#include <QString>
#include <typeinfo>

QString ClassNameOf(const std::type_info &type);

template <typename T>
QString ClassNameOf(const T &object)
{
    return ClassNameOf(typeid(object));
}
