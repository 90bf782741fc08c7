/*
 * Answers questions about an attribute type from one table indexed by the enumeration's value, and
 * keeps a set of texts in a vector indexed the same way. A range check stands before each access
 * to either, so a value cast from outside the enumeration yields empty answers. The walk order of
 * GetListOfTypes differs from the index order; a new set fills itself with defaults by that walk.
 */
#include "SOFAAttributes.h"

#include "SOFAAPI.h"
#include "SOFAString.h"

namespace sofa
{

namespace
{
// ATTR_NumAttributes itself, 31, is refused: it is one past the last index of the table.
bool isValidType(Attributes::Type type)
{
    return type >= 0 && type < Attributes::ATTR_NumAttributes;
}

// Indexed by type.
AttributesHelper::Properties const kProperties[Attributes::ATTR_NumAttributes] = {
    {"Conventions", true, true},
    {"Version", true, true},
    {"SOFAConventions", true, true},
    {"SOFAConventionsVersion", true, true},
    {"DataType", true, true},
    {"RoomType", true, true},
    {"Title", true, false},
    {"DateCreated", true, false},
    {"DateModified", true, false},
    {"APIName", true, true},
    {"APIVersion", true, true},
    {"AuthorContact", true, false},
    {"Organization", true, false},
    {"License", true, true},
    {"ApplicationName", false, false},
    {"ApplicationVersion", false, false},
    {"Comment", false, false},
    {"History", false, false},
    {"References", false, false},
    {"Origin", false, false},
    {"RoomShortName", false, false},
    {"RoomDescription", false, false},
    {"RoomLocation", false, false},
    {"ListenerShortName", false, false},
    {"ListenerDescription", false, false},
    {"SourceShortName", false, false},
    {"SourceDescription", false, false},
    {"ReceiverShortName", false, false},
    {"ReceiverDescription", false, false},
    {"EmitterShortName", false, false},
    {"EmitterDescription", false, false},
};
} // namespace

std::string ConventionVersion::ToString() const
{
    return String::Int2String(m_major) + "." + String::Int2String(m_minor);
}

AttributesHelper::Properties AttributesHelper::getProperties(Attributes::Type type)
{
    if (!isValidType(type))
        return {"", false, false};
    return kProperties[type];
}

std::vector<Attributes::Type> const& Attributes::GetListOfTypes()
{
    // Built on the first call, then shared by reference. APIName stands at position 4 here but has
    // the value 9, so a position in this list must not serve as an index into kProperties or
    // m_values. A type left out of the list would keep its old text through ResetToDefault.
    static std::vector<Type> const list = {
        ATTR_Conventions,         ATTR_Version,          ATTR_SOFAConventions, ATTR_SOFAConventionsVersion,
        ATTR_APIName,             ATTR_APIVersion,       ATTR_ApplicationName, ATTR_ApplicationVersion,
        ATTR_AuthorContact,       ATTR_Organization,     ATTR_License,         ATTR_Comment,
        ATTR_History,             ATTR_References,       ATTR_DataType,        ATTR_RoomType,
        ATTR_Origin,              ATTR_DateCreated,      ATTR_DateModified,    ATTR_Title,
        ATTR_RoomShortName,       ATTR_RoomDescription,  ATTR_RoomLocation,    ATTR_ListenerShortName,
        ATTR_ListenerDescription, ATTR_SourceShortName,  ATTR_SourceDescription, ATTR_ReceiverShortName,
        ATTR_ReceiverDescription, ATTR_EmitterShortName, ATTR_EmitterDescription,
    };
    return list;
}

std::string Attributes::GetName(Type type)
{
    return AttributesHelper::getProperties(type).name;
}

bool Attributes::IsRequired(Type type)
{
    return AttributesHelper::getProperties(type).required;
}

bool Attributes::HasDefaultValue(Type type)
{
    return AttributesHelper::getProperties(type).hasDefault;
}

// The hasDefault flag in the table and the switch have to agree: a flagged type without a case
// yields an empty text, and a case whose type is not flagged is never reached.
std::string Attributes::GetDefaultValue(Type type)
{
    if (!HasDefaultValue(type))
        return std::string();
    switch (type)
    {
    case ATTR_Conventions:
        return "SOFA";
    case ATTR_Version:
        return ApiInfos::GetSpecificationsVersion();
    case ATTR_SOFAConventions:
        return "SimpleFreeFieldHRIR";
    case ATTR_SOFAConventionsVersion:
        return ConventionVersion(1, 0).ToString();
    case ATTR_APIName:
        return ApiInfos::GetAPIName();
    case ATTR_APIVersion:
        return ApiInfos::GetAPIVersion();
    case ATTR_License:
        return "No license provided, ask the author for permission.";
    case ATTR_DataType:
        return "FIR";
    case ATTR_RoomType:
        return "free field";
    default:
        return std::string();
    }
}

// The vector gets its 31 empty texts before the reset runs, because Set writes by index and does
// not grow it.
Attributes::Attributes() : m_values(ATTR_NumAttributes)
{
    ResetToDefault();
}

void Attributes::ResetToDefault()
{
    // Types without a default are written too, so a title set earlier becomes empty again.
    for (Type const type : GetListOfTypes())
        Set(type, HasDefaultValue(type) ? GetDefaultValue(type) : std::string());
}

void Attributes::Set(Type type, std::string const& value)
{
    if (isValidType(type))
        m_values[type] = value;
}

std::string Attributes::Get(Type type) const
{
    return isValidType(type) ? m_values[type] : std::string();
}

} // namespace sofa
