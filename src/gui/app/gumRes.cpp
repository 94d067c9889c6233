/*
 * Fills fixed picture slots at start-up and looks icons up in them afterwards. Load walks small
 * tables that pair a slot with a picture name, decodes some PNGs from bytes built into the
 * program, reads others from the resource folder and ends with the string table. The getters turn
 * a sensor name, a state number or a logger's hardware type into a slot and hand out references or
 * pointers into m_icons, so Load must run first and the CgumRes must outlive what they return. A
 * picture that cannot be found stays empty and does not stop the load.
 */
#include "app/gumRes.h"

#include "app/gumPictureData.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/identity/xutBoxInfo.h"

#include <wx/filename.h>
#include <wx/mstream.h>

namespace {

// Pairs a slot in one of the picture arrays with a picture's name. The index is used unchecked, so
// it must stay below the size of the array its table fills.
struct Named
{
    int index;
    const char* name;
};

// Pictures of the main tool bar built into the program, both sizes.
const Named kToolPictures[] = {
    {BMP_NEW, "new"},
    {BMP_TABLE, "table"},
    {BMP_DIGITS, "digits"},
    {BMP_INFORMATION, "information"},
    {BMP_DELETE_LAST, "deletelast"},
    {BMP_COPY_GRAPH, "copygraph"},
    {BMP_COPY_TABLE, "copytable"},
    {BMP_AUTO_ZOOM, "autozoom"},
    {BMP_DEFAULT_ZOOM, "defaultzoom"},
    {BMP_ANNOTATE, "annotate"},
    {BMP_GAUGE, "gauge"},
    {BMP_NOTES, "notes"},
};

const Named kLevelPictures[] = {
    {BMP_LEVEL1, "level1"},
    {BMP_LEVEL2, "level2"},
    {BMP_LEVEL3, "level3"},
    {BMP_LEVEL4, "level4"},
};

// Side pictures read from the resource folder, in the order they are read;
// %d is the size, 32 or 48.
const Named kSideFiles[] = {
    {BMP_AUTOLOG, "sb%dautolog"},
    {BMP_FETCH, "sb%dfetch"},
    {BMP_HELP, "sb%dhelp"},
    {BMP_OPEN, "sb%dopen"},
    {BMP_PRINT, "sb%dprint"},
    {BMP_SAVE, "sb%dsave"},
    {BMP_SCOPE, "sb%dscope"},
    {BMP_SETUP, "rb%dsetup"},
    {BMP_SNAPSHOT, "sb%dsnapshot"},
    {BMP_START, "sb%dstart"},
    {BMP_STOP, "sb%dstop"},
};

const Named kSinglePictures[] = {
    {PICTURE_ONE_BAR, "picture-bars1"},
    {PICTURE_TWO_BARS, "picture-bars2"},
    {PICTURE_FOUR_BARS, "picture-bars4"},
    {PICTURE_MATCH_DISABLE, "picture-cross7"},
    {PICTURE_MATCH_REFRESH, "picture-refresh11"},
};

// Together with slots 0 to 9, slot 21 and the sensor table these fill all 74 icon slots. 63 stands
// apart because 21 to 62 belong to the sensors.
const int kLoggerSlots[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 63};

// The icon names that sensor records carry, with their slots.
const Named kSensorIcons[] = {
    {22, "AirPres"},  {23, "Current"},  {24, "Light"},    {25, "Loop"},     {26, "Magnet"},
    {27, "pH"},       {28, "Sound"},    {29, "Temp"},     {30, "TempK"},    {31, "Ultrasnd"},
    {32, "Voltage"},  {33, "LightSw"},  {34, "Heart"},    {35, "Frequenc"}, {36, "OnOff"},
    {37, "Position"}, {38, "Humidity"}, {39, "Switch"},   {40, "Stop"},     {41, "Percent"},
    {42, "WindSp"},   {43, "Meter3"},   {44, "DO2"},      {45, "Gate"},     {46, "Conduct"},
    {47, "Accln"},    {48, "Colorim"},  {49, "WaterFlo"}, {50, "Direct"},   {51, "Output"},
    {52, "Force"},    {53, "Bulb"},     {54, "Count"},    {55, "Period"},   {56, "Balance"},
    {57, "Time"},     {58, "Radiate"},  {59, "Wireless"}, {60, "Tick"},     {61, "Cross"},
    {62, "Popup"},    {64, "Rain"},     {65, "Mike"},     {66, "Breath"},   {67, "Mains"},
    {68, "Camera"},   {69, "Speaker"},  {70, "Meter1"},   {71, "Meter2"},   {72, "Bell"},
    {73, "SineWave"},
};

// An unknown name gives an empty image. The PNG handler of wxImage must be registered before this
// runs, or the decoding fails.
wxImage BuiltInImage(const wxString& name)
{
    const CgumPictureData* data = gumFindPictureData(name.utf8_str());
    if (!data)
        return wxImage();
    wxMemoryInputStream stream(data->data, data->size);
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

wxBitmap BuiltInBitmap(const wxString& name)
{
    // A bitmap must not be made from an invalid image, so an absent picture is passed on as an
    // empty bitmap.
    const wxImage image = BuiltInImage(name);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxIcon BuiltInIcon(const wxString& name)
{
    wxIcon icon;
    const wxBitmap bitmap = BuiltInBitmap(name);
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}

} // namespace

CgumRes::CgumRes() = default;

CgumRes::~CgumRes() = default;

bool CgumRes::Load()
{
    m_icons[ICON_APP] = BuiltInIcon("icon-app");
    // Numbers 0 to 8 go to slots 1 to 9, so icon-state8 lands just before the first logger slot.
    for (int n = 0; n <= 8; ++n)
        m_icons[size_t(ICON_STATE_FIRST + n)] = BuiltInIcon(wxString::Format("icon-state%d", n));
    for (int slot : kLoggerSlots)
        m_icons[size_t(slot)] = BuiltInIcon(wxString::Format("icon-logger%d", slot));
    m_icons[ICON_SENSOR_DEFAULT] = BuiltInIcon("icon-sensor-default");
    // The built-in names are looked up in lower case: AirPres, slot 22, comes from
    // icon-sensor-airpres.
    for (const Named& icon : kSensorIcons)
        m_icons[size_t(icon.index)] = BuiltInIcon("icon-sensor-" + wxString(icon.name).Lower());

    for (const Named& tool : kToolPictures) {
        m_toolBitmaps[size_t(tool.index)].m_small = BuiltInBitmap(wxString("tool16-") + tool.name);
        m_toolBitmaps[size_t(tool.index)].m_large = BuiltInBitmap(wxString("tool32-") + tool.name);
    }
    // The level pictures are built in, unlike the other side pictures. The two tables share no
    // slot, so neither overwrites the other.
    for (const Named& level : kLevelPictures) {
        m_sideBitmaps[size_t(level.index)].m_small = BuiltInBitmap(wxString("side32-") + level.name);
        m_sideBitmaps[size_t(level.index)].m_large = BuiltInBitmap(wxString("side48-") + level.name);
    }
    // Each name serves as a format string and must hold exactly one %d: sb%dopen gives sb32open
    // here and sb48open in the next loop. The results are dropped, so one missing file does not
    // keep the rest from loading.
    for (const Named& file : kSideFiles)
        LoadToolBitmap(m_sideBitmaps[size_t(file.index)].m_small, wxString::Format(file.name, 32));
    for (const Named& file : kSideFiles)
        LoadToolBitmap(m_sideBitmaps[size_t(file.index)].m_large, wxString::Format(file.name, 48));

    for (const Named& picture : kSinglePictures)
        m_pictures[size_t(picture.index)] = BuiltInBitmap(picture.name);
    m_dropDownIcon = BuiltInIcon("dropdown");

    wxFileName scope;
    GetResourceFile(scope, "bitmaps", "scope", "png");
    // Emptied first, so that loading again without the file does not keep the earlier image.
    m_scopeImage = wxImage();
    if (scope.FileExists())
        m_scopeImage.LoadFile(scope.GetFullPath(), wxBITMAP_TYPE_PNG);
    return LoadStrings();
}

// A missing file leaves the picture empty without a message: a report box
// for each would stand in the way of the start, and the bars size their
// tools by what was loaded. A file that exists but cannot be read is
// reported by the toolkit.
bool CgumRes::LoadToolBitmap(wxBitmap& bitmap, const wxString& name) const
{
    // Emptied before the check, so that a missing file leaves no earlier picture behind.
    bitmap = wxBitmap();
    wxFileName file;
    GetResourceFile(file, "bitmaps", name, "png");
    if (!file.FileExists())
        return false;
    return bitmap.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_PNG);
}

int CgumRes::SetToolMode(int mode)
{
    return -1;
}

// The whole name must match, but in either case: TEMP finds slot 29, not TempK in slot 30. An
// empty or unknown name gets the default sensor icon.
const wxIcon& CgumRes::GetSensorIcon(const wxString& name) const
{
    for (const Named& icon : kSensorIcons) {
        if (name.IsSameAs(icon.name, false))
            return m_icons[size_t(icon.index)];
    }
    return m_icons[ICON_SENSOR_DEFAULT];
}

const wxIcon* CgumRes::GetStateIcon(int n) const
{
    // Without this check 9 would reach slot 10, the unknown logger. The pointer leads into
    // m_icons, so the caller must not delete it.
    if (n < 0 || n > 8)
        return nullptr;
    return &m_icons[size_t(ICON_STATE_FIRST + n)];
}

// A type not listed keeps slot 10. A slot chosen here must also stand in kLoggerSlots, or the icon
// returned would be empty.
const wxIcon& CgumRes::GetLoggerIcon(const CxutBoxInfo& info) const
{
    int slot = ICON_LOGGER_UNKNOWN;
    switch (info.m_hardware) {
    case BOX_TYPE_2:
        slot = 17;
        break;
    case BOX_TYPE_3:
        slot = 16;
        break;
    case BOX_TYPE_PARDOVINE:
        slot = 12;
        break;
    case BOX_TYPE_TUNDRANE:
        slot = 14;
        break;
    case BOX_TYPE_LUMIVASTA:
        slot = 13;
        break;
    case BOX_TYPE_MIVA:
        // The hardware type alone does not settle this picture: either short flag picks 63, both
        // clear give 15.
        slot = info.m_mivaOldShort || info.m_mivaNewShort ? 63 : 15;
        break;
    case BOX_TYPE_ZEMBROW:
        slot = 18;
        break;
    case BOX_TYPE_CINDRALLY:
        slot = 11;
        break;
    case BOX_TYPE_KESTILON:
    case BOX_TYPE_KESTILON_BOOT:
    case BOX_TYPE_SIMULATED:
        slot = 19;
        break;
    case BOX_TYPE_TUNDRANE2:
    case BOX_TYPE_TUNDRANE2_BOOT:
        slot = 20;
        break;
    default:
        break;
    }
    return m_icons[size_t(slot)];
}
