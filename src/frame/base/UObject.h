#pragma once
// The root of every class that the class registry can make by name. It only makes the hierarchy
// polymorphic, so an object made by name can be narrowed with the checked cast (TRttiUtil::Cast)
// and freed through a base pointer.
class TObject {
public:
    TObject() = default;
    TObject(const TObject &) = default;
    TObject &operator=(const TObject &) = default;
    virtual ~TObject() = default;
};
