// The global attributes of a SOFA file that the reader knows: name, whether a file must carry
// it, its default value; and a set holding one text value for each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sofa
{

// A version number pair written as "major.minor".
class ConventionVersion
{
public:
    ConventionVersion(std::int32_t major, std::int32_t minor) : m_major(major), m_minor(minor) {}
    std::string ToString() const;

private:
    std::int32_t m_major;
    std::int32_t m_minor;
};

class Attributes
{
public:
    enum Type
    {
        ATTR_Conventions = 0,
        ATTR_Version,
        ATTR_SOFAConventions,
        ATTR_SOFAConventionsVersion,
        ATTR_DataType,
        ATTR_RoomType,
        ATTR_Title,
        ATTR_DateCreated,
        ATTR_DateModified,
        ATTR_APIName,
        ATTR_APIVersion,
        ATTR_AuthorContact,
        ATTR_Organization,
        ATTR_License,
        ATTR_ApplicationName,
        ATTR_ApplicationVersion,
        ATTR_Comment,
        ATTR_History,
        ATTR_References,
        ATTR_Origin,
        ATTR_RoomShortName,
        ATTR_RoomDescription,
        ATTR_RoomLocation,
        ATTR_ListenerShortName,
        ATTR_ListenerDescription,
        ATTR_SourceShortName,
        ATTR_SourceDescription,
        ATTR_ReceiverShortName,
        ATTR_ReceiverDescription,
        ATTR_EmitterShortName,
        ATTR_EmitterDescription,
        ATTR_NumAttributes
    };

    // The 31 types in the order in which every walk over the attributes runs.
    static std::vector<Type> const& GetListOfTypes();
    // The attribute's name in the file; empty for an invalid type.
    static std::string GetName(Type type);
    static bool IsRequired(Type type);
    static bool HasDefaultValue(Type type);
    // The default of a type that has one; empty otherwise.
    static std::string GetDefaultValue(Type type);

    // A set holding the defaults.
    Attributes();

    // Every type gets its default, or the empty text when it has none.
    void ResetToDefault();
    // An invalid type changes nothing.
    void Set(Type type, std::string const& value);
    // Empty for an invalid type.
    std::string Get(Type type) const;

private:
    std::vector<std::string> m_values; // indexed by type
};

// The fixed properties of every attribute type.
class AttributesHelper
{
public:
    struct Properties
    {
        char const* name;
        bool required;
        bool hasDefault;
    };
    // Empty name, not required and no default for a value outside the enumeration.
    static Properties getProperties(Attributes::Type type);
};

} // namespace sofa
