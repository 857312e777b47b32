#pragma once

// Base of every class that the object mapping makes from JSON, so that a mapping result can hold
// records of any class and a holder can ask which one it got (dynamic_pointer_cast).
class MappedObject {
public:
    virtual ~MappedObject();
};
