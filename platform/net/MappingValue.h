#pragma once

#include <QString>

// One JSON value as the object mapping reads it: scalars with their value, objects and arrays
// only by kind (the mapping never stores them). Undefined stands for a missing key.
struct MappingValue {
    enum class Kind : quint8 { Undefined, Null, Flag, Integer, Number, Text, Object, Array };

    Kind kind = Kind::Undefined;
    bool flag = false;
    qint64 integer = 0; // a whole number that fits in 64 bits, exact
    double number = 0;  // any other number
    QString text;

    bool isUndefined() const { return kind == Kind::Undefined; }

    static MappingValue ofText(QString value) {
        MappingValue v;
        v.kind = Kind::Text;
        v.text = std::move(value);
        return v;
    }
    static MappingValue ofInteger(qint64 value) {
        MappingValue v;
        v.kind = Kind::Integer;
        v.integer = value;
        return v;
    }
    static MappingValue ofNumber(double value) {
        MappingValue v;
        v.kind = Kind::Number;
        v.number = value;
        return v;
    }
    static MappingValue ofFlag(bool value) {
        MappingValue v;
        v.kind = Kind::Flag;
        v.flag = value;
        return v;
    }
    static MappingValue ofKind(Kind kind) {
        MappingValue v;
        v.kind = kind;
        return v;
    }
};
