// The device-type table: one descriptor class and one static row per
// controller family, registered in the order the dialogs list them.

#include "CoreGui/laser/protocoldescriptor.h"

#include "CoreGui/laser/protocol_stubs.h"

#include <QCoreApplication>

// The rows live beside the registry so that linking the registry always
// links its rows as well (a static library drops unreferenced objects).
MinList &ProtocolDescriptor::registry()
{
    // A function-local static is built on the first call, so the list exists even when that call
    // comes from a descriptor's constructor during static initialisation. It is complete before
    // that first descriptor is, and is therefore destroyed after it.
    static MinList list;
    // The entries are static objects destroyed by static destruction.
    list.ownsItems = false;
    return list;
}

namespace {

// Keys of the connection-type registry.
enum ConnectionId : int {
    // The descriptors hold these values as plain ints in connectionTypes, and firstDevice writes
    // the value of None as a bare 10, so renumbering an entry here would break that match.
    Serial = 0,
    CDM = 1,
    UDP = 2,
    TCP = 3,
    TCP_R = 4,
    LibUSB = 5,
    HTTP = 7,
    None = 10,
};

// Gives each protocol class a plain function whose address fits Factory. P needs a default
// constructor and must derive from Protocol; every call makes a new object that the caller has to
// delete.
template <typename P>
Protocol *make()
{
    return new P;
}

// Callers mark their texts with QT_TRANSLATE_NOOP for the translation tools.
QString protocolText(const char *text)
{
    // The context must equal the one given to QT_TRANSLATE_NOOP at the call sites, or the lookup
    // would not find the extracted text.
    return QCoreApplication::translate("Protocol", text);
}

// The Faelite machines fix their bed, their front-left origin and their Z.
void fixFaeliteFrame(ProtocolDescriptor &d, float width, float height, float finishX,
                     float finishY)
{
    // Runs from the derived constructor's body, when the base fields already hold their initial
    // values. The right and rear origin flags are left false, which is what makes the origin
    // front-left. enableZDefault is left to the caller: since zConfigurable becomes false,
    // applyTypeDefaults will force "EnableZ" to whatever that row says.
    d.defaultWidth = width;
    d.defaultHeight = height;
    d.defaultFinishX = finishX;
    d.defaultFinishY = finishY;
    d.fixedBedSize = true;
    d.originPreset = true;
    d.originEditable = false;
    d.zConfigurable = false;
}

// The DSP controllers suggest the rear-right origin and let the user change it.
void suggestDspOrigin(ProtocolDescriptor &d)
{
    // originEditable keeps its initial true, so this is a preset and not a lock. dspController is
    // what makes categoryName return "DSP". Homing is untouched: these rows stay non-configurable
    // with a default of true, so an added device homes on start-up.
    d.originPreset = true;
    d.defaultOriginRight = true;
    d.defaultOriginRear = true;
    d.dspController = true;
}

} // namespace

// One class per device type: it adds no field and gives the type its own
// identity; its constructor applies the row's values.

class DesignDescriptor : public ProtocolDescriptor
{
public:
    DesignDescriptor()
        : ProtocolDescriptor("No Machine", ":/res/icons/ghostie.png", None, &make<Protocol_Dummy>)
    {
        // firstDevice copies this bed and the homing flag, so the device made when none exists is
        // 300 by 200 mm and does not home on start-up.
        defaultWidth = 300;
        defaultHeight = 200;
        homeOnStartupDefault = false;
        description = protocolText(QT_TRANSLATE_NOOP(
            "Protocol", "This is a dummy device type that only lets you work on the design."));
    }
    ~DesignDescriptor() override = default;
};

class CanCamDescriptor : public ProtocolDescriptor
{
public:
    CanCamDescriptor()
        : ProtocolDescriptor("CanCam", ":/res/graphics/cancam_logo.png", Serial,
                             &make<Protocol_CanCam>)
    {
        // With homingConfigurable set, applyTypeDefaults leaves the device's home-on-start-up
        // alone, so the false default below is not forced on it.
        homingConfigurable = true;
        homeOnStartupDefault = false;
    }
    ~CanCamDescriptor() override = default;
};

class GCodeCustomDescriptor : public ProtocolDescriptor
{
public:
    GCodeCustomDescriptor()
        : ProtocolDescriptor("Custom GCode", ":/res/icons/vantor-square-256.png", None, Serial,
                             &make<Protocol_GCode_Custom>)
    {
        // The constructors take at most two connections, so a third is appended here. The order
        // becomes None, Serial, TCP, with None still the preferred one.
        connectionTypes.append(TCP);
        homingConfigurable = true;
        homeOnStartupDefault = false;
    }
    ~GCodeCustomDescriptor() override = default;
};

class GerbilDescriptor : public ProtocolDescriptor
{
public:
    GerbilDescriptor()
        : ProtocolDescriptor("Gerbil-STM", ":/res/icons/gerbil_logo.png", Serial,
                             &make<Protocol_Gerbil_STM>)
    {
        homingConfigurable = true;
    }
    ~GerbilDescriptor() override = default;
};

class GrblDescriptor : public ProtocolDescriptor
{
public:
    // The five-argument constructor takes two connections in order of preference: Serial first,
    // then TCP.
    GrblDescriptor()
        : ProtocolDescriptor("GRBL", ":/res/icons/grbl_logo.png", Serial, TCP, &make<Protocol_GRBL>)
    {
        homingConfigurable = true;
        description = protocolText(QT_TRANSLATE_NOOP(
            "Protocol", "Use this for GRBL 1.1f or higher, using variable power mode (M4)"));
    }
    ~GrblDescriptor() override = default;
};

class GrblLPCDescriptor : public ProtocolDescriptor
{
public:
    GrblLPCDescriptor()
        : ProtocolDescriptor("GRBL-LPC", ":/res/icons/grbl_logo.png", Serial, TCP,
                             &make<Protocol_GRBL_LPC>)
    {
        // Only a starting size: fixedBedSize stays false. The plain GRBL row sets no bed, so its
        // default width and height remain 0.
        defaultWidth = 300;
        defaultHeight = 200;
        homingConfigurable = true;
    }
    ~GrblLPCDescriptor() override = default;
};

class GrblM3Descriptor : public ProtocolDescriptor
{
public:
    // The whole text, brackets included, is the key findByName compares, so rewording it would
    // leave stored profiles without a matching type.
    GrblM3Descriptor()
        : ProtocolDescriptor("GRBL-M3 (1.1e or earlier)", ":/res/icons/grbl_logo.png", Serial,
                             &make<Protocol_GRBL_M3>)
    {
        homingConfigurable = true;
        // The adjacent literals join into one string before the macro sees them, so this is a
        // single text to translate, and changing either piece changes the lookup key.
        description = protocolText(QT_TRANSLATE_NOOP(
            "Protocol", "Use this for GRBL 1.1e or earlier, using constant power mode (M3) - "
                        "EleksMaker, X-Carve, Shapeoko, etc"));
    }
    ~GrblM3Descriptor() override = default;
};

class LinuxCNCDescriptor : public ProtocolDescriptor
{
public:
    LinuxCNCDescriptor()
        : ProtocolDescriptor("LinuxCNC", ":/res/icons/linuxcnc_logo.png", None,
                             &make<Protocol_LinuxCNC>)
    {
        // homingConfigurable is false here, so applyTypeDefaults writes this value and turns
        // home-on-start-up off for an added device, even if it was on before.
        homeOnStartupDefault = false;
    }
    ~LinuxCNCDescriptor() override = default;
};

class MarlinDescriptor : public ProtocolDescriptor
{
public:
    MarlinDescriptor()
        : ProtocolDescriptor("Marlin", ":/res/icons/marlin_logo.png", Serial, &make<Protocol_Marlin>)
    {
        homeOnStartupDefault = false;
    }
    ~MarlinDescriptor() override = default;
};

class SmoothieDescriptor : public ProtocolDescriptor
{
public:
    SmoothieDescriptor()
        : ProtocolDescriptor("Smoothieware", ":/res/icons/smoothie-icon.png", Serial,
                             &make<Protocol_Smoothie>)
    {
        // Without these values the defaults would be 0 by 0; with fixedBedSize false they are a
        // suggestion and not a limit.
        defaultWidth = 300;
        defaultHeight = 200;
        homingConfigurable = true;
    }
    ~SmoothieDescriptor() override = default;
};

class SnapMakerDescriptor : public ProtocolDescriptor
{
public:
    SnapMakerDescriptor()
        : ProtocolDescriptor("SnapMaker", ":/res/icons/marlin_logo.png", Serial,
                             &make<Protocol_SnapMaker>)
    {
        // The same flags as the Marlin row; only the name and the factory set the two types apart.
        homeOnStartupDefault = false;
    }
    ~SnapMakerDescriptor() override = default;
};

class TVKDescriptor : public ProtocolDescriptor
{
public:
    // The factory is a ready-made function, not a make<> instance; its signature has to match
    // Factory all the same.
    TVKDescriptor()
        : ProtocolDescriptor("TVKFiber", ":/res/icons/TVK_logo.png", None, &createTVKFiberProtocol)
    {
        // Preset and not editable, with the right and rear flags left false, so the origin is held
        // at the front left. galvoController below only matters to categoryName while
        // dspController is false, because that flag is tested first.
        originPreset = true;
        originEditable = false;
        homeOnStartupDefault = false;
        galvoController = true;
    }
    ~TVKDescriptor() override = default;
};

class TessalyDescriptor : public ProtocolDescriptor
{
public:
    TessalyDescriptor()
        : ProtocolDescriptor("Tessaly 2", ":/res/icons/Tessaly-Logo.png", HTTP,
                             &make<Protocol_Tessaly>)
    {
        // The bed size depends on the variant, so it is kept per model, 300 by 220 or 420 by 300
        // mm, and the type's own defaultWidth and defaultHeight stay 0.
        models = {{QStringLiteral("Tessaly 2"), 300, 220},
                  {QStringLiteral("Tessaly 2 Plus"), 420, 300}};
        originPreset = true;
        originEditable = false;
        // The two Z flags work together: as Z is not configurable, applyTypeDefaults sets
        // "EnableZ" to true on an added device.
        zConfigurable = false;
        enableZDefault = true;
    }
    ~TessalyDescriptor() override = default;
};

class Faelite1A3Descriptor : public ProtocolDescriptor
{
public:
    Faelite1A3Descriptor()
        : ProtocolDescriptor("Faelite 1 A3", ":/res/icons/ombrel-logo-w.png", Serial,
                             &make<Protocol_Faelite1A3>)
    {
        // The last two arguments are the finish position, here equal to the bed size of 410 by
        // 285. They reach a device only if it has no "UserFinishX" yet.
        fixFaeliteFrame(*this, 410, 285, 410, 285);
    }
    ~Faelite1A3Descriptor() override = default;
};

class Faelite1A4Descriptor : public ProtocolDescriptor
{
public:
    Faelite1A4Descriptor()
        : ProtocolDescriptor("Faelite 1 A4", ":/res/icons/ombrel-logo-w.png", Serial,
                             &make<Protocol_Faelite1A4>)
    {
        fixFaeliteFrame(*this, 300, 210, 300, 210);
    }
    ~Faelite1A4Descriptor() override = default;
};

class Faelite2Descriptor : public ProtocolDescriptor
{
public:
    // The slash and its spaces belong to the name, and findByName compares it whole. splitNameText
    // would turn it into "Faelite 2 " and " Core", with the spaces kept, so neither half works as
    // a key.
    Faelite2Descriptor()
        : ProtocolDescriptor("Faelite 2 / Core", ":/res/icons/ombrel-logo-w.png", Serial, TCP,
                             &make<Protocol_Faelite2>)
    {
        // Unlike the Faelite 1 rows, the finish position is X 0 and Y 300. The helper touches
        // neither homing nor the Z default, so the two lines after it stand: an added device gets
        // homing off and "EnableZ" on.
        fixFaeliteFrame(*this, 500, 300, 0, 300);
        homeOnStartupDefault = false;
        enableZDefault = true;
    }
    ~Faelite2Descriptor() override = default;
};

class Faelite3Descriptor : public ProtocolDescriptor
{
public:
    Faelite3Descriptor()
        : ProtocolDescriptor("Faelite Pro", ":/res/icons/ombrel-logo-w.png", Serial, TCP,
                             &make<Protocol_Faelite3>)
    {
        // The frame, homing and Z values repeat those of Faelite 2, so a change meant for both has
        // to be made in both rows.
        fixFaeliteFrame(*this, 500, 300, 0, 300);
        homeOnStartupDefault = false;
        enableZDefault = true;
    }
    ~Faelite3Descriptor() override = default;
};

class FabKitDescriptor : public ProtocolDescriptor
{
public:
    FabKitDescriptor()
        : ProtocolDescriptor("FabKit", ":/res/icons/fabcreator_logo_2.png", Serial,
                             &make<Protocol_FabKit>)
    {
        homingConfigurable = true;
    }
    ~FabKitDescriptor() override = default;
};

class OrvixDescriptor : public ProtocolDescriptor
{
public:
    OrvixDescriptor()
        : ProtocolDescriptor("Orvix", ":/res/icons/orvix-icon.png", Serial,
                             &make<Protocol_GRBL_Orvix>)
    {
        defaultWidth = 580;
        defaultHeight = 380;
        // Rear right as in suggestDspOrigin, but written out because this origin is locked and the
        // row must not be marked as a DSP controller; categoryName returns "GCode" for it.
        originPreset = true;
        originEditable = false;
        defaultOriginRight = true;
        defaultOriginRear = true;
    }
    ~OrvixDescriptor() override = default;
};

class JCZFiberDescriptor : public ProtocolDescriptor
{
public:
    JCZFiberDescriptor()
        : ProtocolDescriptor("JCZFiber", ":/res/icons/JCZ_logo.png", LibUSB,
                             &createProtocol_JCZFiber)
    {
        originPreset = true;
        originEditable = false;
        // Not configurable and false, so an added device has homing on start-up switched off.
        homeOnStartupDefault = false;
        galvoController = true;
    }
    ~JCZFiberDescriptor() override = default;
};

class RuidaDescriptor : public ProtocolDescriptor
{
public:
    RuidaDescriptor()
        : ProtocolDescriptor("Ruida", ":/res/icons/ruida_logo.png", UDP, Serial,
                             &createProtocol_Ruida)
    {
        // Appended after the constructor's pair, giving UDP, Serial, CDM, TCP_R in order of
        // preference.
        connectionTypes << CDM << TCP_R;
        suggestDspOrigin(*this);
        description = protocolText(QT_TRANSLATE_NOOP(
            "Protocol", "Use this device for Ruida, Marrowind LS, Kelvadra Nova, LightObject R5, "
                        "Voccell DLS, Baisheng, etc"));
    }
    ~RuidaDescriptor() override = default;
};

class TopWisdomDescriptor : public ProtocolDescriptor
{
public:
    TopWisdomDescriptor()
        : ProtocolDescriptor("TopWisdom", ":/res/icons/topwisdom_logo.png", Serial, LibUSB,
                             &createProtocol_Topwisdom)
    {
        suggestDspOrigin(*this);
    }
    ~TopWisdomDescriptor() override = default;
};

class TrocenDescriptor : public ProtocolDescriptor
{
public:
    TrocenDescriptor()
        : ProtocolDescriptor("Trocen-AWC", ":/res/icons/trocen_logo.png", UDP, LibUSB,
                             &createProtocol_Trocen)
    {
        // Serial comes last in preference, after UDP and LibUSB.
        connectionTypes << Serial;
        suggestDspOrigin(*this);
        description = protocolText(QT_TRANSLATE_NOOP(
            "Protocol", "Use this device for Trocen AWC608, AWC708c, Marrowind HP series, and "
                        "LightObject X7 DSP"));
    }
    ~TrocenDescriptor() override = default;
};

class XToolDescriptor : public ProtocolDescriptor
{
public:
    XToolDescriptor()
        : ProtocolDescriptor("xTool", ":/res/icons/XTool_logo.png", Serial, &make<Protocol_XTool>)
    {
        // The homing default stays true, but applyTypeDefaults does not apply it, because the
        // choice belongs to the user.
        homingConfigurable = true;
        description = protocolText(QT_TRANSLATE_NOOP("Protocol", "Use this for xTool devices"));
    }
    ~XToolDescriptor() override = default;
};

namespace {

// Registration order is the order of these definitions; the dialogs list
// the types in it.
DesignDescriptor designDescriptor;
// Objects at namespace scope in one source file are constructed from top to bottom, and each
// constructor appends at the tail, so moving a line moves the type in the list. A new type needs
// its object here as well as its class; without the object it is never registered and findByName
// returns null for it.
CanCamDescriptor canCamDescriptor;
GCodeCustomDescriptor gcodeCustomDescriptor;
GerbilDescriptor gerbilDescriptor;
GrblDescriptor grblDescriptor;
GrblLPCDescriptor grblLPCDescriptor;
GrblM3Descriptor grblM3Descriptor;
LinuxCNCDescriptor linuxCNCDescriptor;
MarlinDescriptor marlinDescriptor;
SmoothieDescriptor smoothieDescriptor;
SnapMakerDescriptor snapMakerDescriptor;
TVKDescriptor tvkDescriptor;
TessalyDescriptor tessalyDescriptor;
Faelite1A3Descriptor faelite1A3Descriptor;
Faelite1A4Descriptor faelite1A4Descriptor;
Faelite2Descriptor faelite2Descriptor;
Faelite3Descriptor faelite3Descriptor;
FabKitDescriptor fabKitDescriptor;
OrvixDescriptor orvixDescriptor;
JCZFiberDescriptor jczFiberDescriptor;
RuidaDescriptor ruidaDescriptor;
TopWisdomDescriptor topWisdomDescriptor;
TrocenDescriptor trocenDescriptor;
// Constructed last, so it ends the walk of this table, and static destruction, which runs in
// reverse, starts with it.
XToolDescriptor xToolDescriptor;

} // namespace
