/*
 * Serves the widget tree of a GLFW window to screen readers through Windows UI Automation. The
 * window procedure is replaced so that the first reader's WM_GETOBJECT switches the tree on and
 * receives a root provider, from which the reader walks to the others. Each frame's tree is copied
 * into a shared snapshot under a mutex, then events are raised with that mutex free, since a
 * reader may call back at once. Providers and text ranges hold only an id, a generation and the
 * shared state, and look their record up again at each call. Requests that act on a widget are
 * checked against the snapshot and queued for a later frame. The shared state outlives the window
 * for as long as a reader holds a provider, which then answers "not available".
 */
#ifdef _WIN32
#include "app/plateforme/accessibilite_windows.hpp"

#include "app/plateforme/accessibilite_uia_com.hpp"

#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include "app/plateforme/accessibilite_uia.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "noyau/base/secret.hpp"

namespace uia {
// QueryInterface compares these identifiers byte for byte with the ones a client asks for, so a
// single differing digit would make the interface impossible to obtain, with no error at compile
// time.
const IID IID_Invoquer = {0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
const IID IID_Basculer = {0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
const IID IID_Valeur = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
const IID IID_Deplier = {0xd847d3a5, 0xcab0, 0x4a98, {0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad, 0x24}};
const IID IID_Grille = {0xb17d6187, 0x0907, 0x464b, {0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72, 0xb1}};
const IID IID_ElementGrille = {0xd02541f1, 0xfb81, 0x4d64, {0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6, 0xdb, 0xd1}};
const IID IID_Table = {0x9c860395, 0x97b3, 0x490a, {0xb5, 0x2a, 0x85, 0x8c, 0xc2, 0x2a, 0xf1, 0x66}};
const IID IID_ElementTable = {0xb9734fa6, 0x771f, 0x4d78, {0x9c, 0x90, 0x25, 0x17, 0x99, 0x93, 0x49, 0xcd}};
const IID IID_DefilerElement = {0x2360c714, 0x4bf1, 0x4b26, {0xba, 0x65, 0x9b, 0x21, 0x31, 0x61, 0x27, 0xeb}};
const IID IID_Texte = {0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
const IID IID_PlageTexte = {0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};
}  // namespace uia

namespace {

// ---- The system's UI Automation functions --------------------------------------------------

// Loaded from the system's library at run time: the mingw-w64 of Debian 12 has no import
// library for it, and without it (never on a supported Windows) nothing is served.
struct FonctionsUia {
  // A pointer stays null when the library or its entry is absent, so each use tests the pointer
  // first. The signatures must match the system's exports exactly, since nothing checks them at
  // load time.
  LRESULT(WINAPI* retourner)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
  HRESULT(WINAPI* hote)(HWND, IRawElementProviderSimple**) = nullptr;
  HRESULT(WINAPI* evenement)(IRawElementProviderSimple*, EVENTID) = nullptr;
  HRESULT(WINAPI* propriete)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
  HRESULT(WINAPI* structure)(IRawElementProviderSimple*, int, int*, int) = nullptr;
  BOOL(WINAPI* ecoute)() = nullptr;
  HRESULT(WINAPI* non_pris_en_charge)(IUnknown**) = nullptr;
};

// The numbers of the system's C interface to UI Automation.
constexpr LONG RACINE_UIA = -25;         // WM_GETOBJECT's object id for a UI Automation provider
constexpr int AJOUTER_ID_EXECUTION = 3;  // a runtime id that the system prefixes with the window's

// The table is filled once, at the first call, and C++ makes that initialisation thread-safe. The
// library is not freed afterwards, so the pointers stay valid for the life of the process.
const FonctionsUia& uia_systeme() {
  static const FonctionsUia f = [] {
    FonctionsUia r;
    HMODULE m = LoadLibraryW(L"uiautomationcore.dll");
    if (m == nullptr) return r;
    // The type to cast to is taken from the field itself, so the field's declaration alone decides
    // how the export will be called. A missing export gives null.
    const auto charger = [m](auto& p, const char* nom) {
      p = reinterpret_cast<std::remove_reference_t<decltype(p)>>(reinterpret_cast<void*>(GetProcAddress(m, nom)));
    };
    charger(r.retourner, "UiaReturnRawElementProvider");
    charger(r.hote, "UiaHostProviderFromHwnd");
    charger(r.evenement, "UiaRaiseAutomationEvent");
    charger(r.propriete, "UiaRaiseAutomationPropertyChangedEvent");
    charger(r.ecoute, "UiaClientsAreListening");
    charger(r.non_pris_en_charge, "UiaGetReservedNotSupportedValue");
    // Wine exports the structure event as an empty entry that stops the process when called.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // ntdll is mapped in each Windows process, so a handle lookup is enough, and Wine's copy is
    // the one that exports this name. Under Wine the pointer stays null and structure events are
    // skipped.
    const bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    if (!wine) charger(r.structure, "UiaRaiseStructureChangedEvent");
    return r;
  }();
  return f;
}

std::wstring large(std::string_view t) {
  // MultiByteToWideChar treats a length of zero as an error, so empty text must leave before the
  // call.
  if (t.empty()) return {};
  // The first call only measures and the second one converts. The length is given explicitly, so
  // no final zero is counted: "é", two bytes in UTF-8, gives n = 1.
  const int n = MultiByteToWideChar(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), nullptr, 0);
  std::wstring r(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), r.data(), n);
  return r;
}

// The result is a fresh allocation that belongs to the caller, or to the VARIANT it is stored in.
// Empty text gives a BSTR of length zero, not a null pointer.
BSTR bstr(std::string_view t) {
  const std::wstring w = large(t);
  return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// Returned when the window is closed, or when the record is gone or now belongs to another widget.
// The snapshot decides this at each call.
constexpr HRESULT INDISPONIBLE = static_cast<HRESULT>(0x80040201);  // the element is not available
constexpr HRESULT REFUSE = static_cast<HRESULT>(0x80040200);        // the element is not enabled

// ---- A trace of the readers' calls ----------------------------------------------------------

// With DOZAR_KAVEL_TRACE_UIA set (to anything but empty), each call a reader makes into the
// providers is written on the error output when it is entered and when it returns, with the
// time (in milliseconds since the system started, as Wine's +timestamp) and the thread (numbered
// as Wine's debug channels number them): a reader left waiting shows as a call entered and never
// returned, on a thread that Wine's own traces of the same run name. It names the method, the
// record and a property's, direction's or interface's number, never a value (a field may hold a
// code). Unset, each call costs the test of a flag.
bool trace_uia_active() {
  // The environment is read once, so the answer cannot change during the run. The depth counter of
  // TraceUia relies on this: a constructor and its destructor must see the same flag.
  static const bool active = [] {
    const char* v = std::getenv("DOZAR_KAVEL_TRACE_UIA");
    return v != nullptr && *v != '\0';
  }();
  return active;
}

// A call, traced from its construction to its end; a call made inside a traced call (a
// provider's method reading the snapshot) is not traced again.
class TraceUia {
 public:
  // The default argument is evaluated where the constructor is called, so the trace names the
  // calling method without it having to spell its own name.
  explicit TraceUia(uint32_t id, long long detail = -1, std::source_location ou = std::source_location::current())
      : TraceUia(nullptr, id, detail, ou) {}
  // The name is kept as a view, not copied: `nom` must live as long as the trace, which a string
  // literal does.
  TraceUia(const char* nom, uint32_t id, long long detail = -1,
           std::source_location ou = std::source_location::current()) {
    // The flag is tested first, so the counter is left alone when tracing is off. The outermost
    // call sees a depth of 0 and writes its line. A nested one sees 1 or more and leaves silently,
    // having still counted itself.
    if (!trace_uia_active() || profondeur_++ > 0) return;
    nom_ = nom != nullptr ? std::string_view(nom) : methode(ou.function_name());
    id_ = id;
    detail_ = detail;
    ecrire('>');
  }
  ~TraceUia() {
    // Mirrors the constructor: the depth falls back to 0 only for the outermost call, which writes
    // the matching return line.
    if (!trace_uia_active() || --profondeur_ > 0) return;
    ecrire('<');
  }
  // A copy would lower the depth a second time at its destruction without having raised it.
  TraceUia(const TraceUia&) = delete;
  TraceUia& operator=(const TraceUia&) = delete;

 private:
  // "Navigate" of "virtual HRESULT {anonymous}::Fournisseur::Navigate(NavigateDirection, …)".
  static std::string_view methode(std::string_view f) {
    // The parameters are cut off first because their types may contain "::" too, as in FindText's
    // uia::ITextRangeProvider. The last "::" left is then the one before the method's name. A name
    // with no "::" keeps what follows its last space.
    f = f.substr(0, f.find('('));
    const std::size_t d = f.rfind("::");
    return d == std::string_view::npos ? f.substr(f.rfind(' ') + 1) : f.substr(d + 2);
  }
  void ecrire(char sens) const {
    // Seconds and milliseconds are split from one count: 12345 is written 12.345.
    const DWORD t = GetTickCount();
    // A negative detail means that there is none, and the bracketed number is left out.
    if (detail_ >= 0)
      std::fprintf(stderr, "uia %lu.%03lu %04lx %c %.*s #%u (%lld)\n", t / 1000, t % 1000, GetCurrentThreadId(), sens,
                   static_cast<int>(nom_.size()), nom_.data(), id_, detail_);
    else
      std::fprintf(stderr, "uia %lu.%03lu %04lx %c %.*s #%u\n", t / 1000, t % 1000, GetCurrentThreadId(), sens,
                   static_cast<int>(nom_.size()), nom_.data(), id_);
  }

  // One counter per thread, so that a call running on one thread does not hide the calls of
  // another.
  static thread_local int profondeur_;
  std::string_view nom_;
  uint32_t id_ = 0;
  long long detail_ = -1;
};
thread_local int TraceUia::profondeur_ = 0;

}  // namespace

// ---- What the providers share -----------------------------------------------------------------

struct AccessibiliteWindows::Interne {
  // Guards the snapshot, the scale and `fermee`. It is not recursive: code that runs inside a
  // `lire` must not start another `lire`, nor call a method that does, or its thread would block
  // on itself.
  std::mutex verrou;
  ArbreAccessible instantane;  // the last frame's tree
  float pixels_par_point = 1.f;
  bool fermee = false;         // the window is gone: every provider answers "not available"
  // Written only by the constructor, before the procedure is installed, so it is read without the
  // mutex.
  HWND fenetre = nullptr;
  // Kept so that the destructor can put it back. The procedure itself reads the copy in
  // g_precedente, which does not depend on this state being alive.
  WNDPROC precedente = nullptr;
  std::function<void()> repeindre;
  // Goes from false to true once and does not go back. It is atomic because the window procedure
  // and activer_interne read it without taking the mutex.
  std::atomic<bool> active{false};
  std::vector<EvenementUia> evenements;  // scratch, on the thread that draws
};

namespace {

using Interne = AccessibiliteWindows::Interne;

// The answer to a request to add to or remove from a selection, which a field with a single
// selection cannot satisfy.
constexpr HRESULT OPERATION_INVALIDE = static_cast<HRESULT>(0x80131509);

// A range of a text field's characters (the text pattern). It reads the field in the snapshot
// at each call: a range outlives frames, its ends kept within the text.
class PlageFournie final : public uia::ITextRangeProvider {
 public:
  // Copies the id and generation out of the record and keeps no reference to it, because the
  // snapshot holding the record is replaced at each frame.
  PlageFournie(std::shared_ptr<Interne> interne, const NoeudAccessible& n, PlageTexteUia p)
      : PlageFournie(std::move(interne), n.id, n.generation, p) {}
  PlageFournie(std::shared_ptr<Interne> interne, uint32_t id, uint32_t generation, PlageTexteUia p)
      : interne_(std::move(interne)), id_(id), generation_(generation), p_(p) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** objet) override {
    // COM asks for the output pointer to be null on failure, so it is cleared before the interface
    // is checked.
    if (objet == nullptr) return E_POINTER;
    *objet = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, uia::IID_PlageTexte)) return E_NOINTERFACE;
    *objet = static_cast<uia::ITextRangeProvider*>(this);
    // The pointer handed out carries its own reference, which the client gives back with Release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member no longer exists once the object has deleted
    // itself.
    const ULONG r = --references_;
    if (r == 0) delete this;
    return r;
  }

  HRESULT STDMETHODCALLTYPE Clone(uia::ITextRangeProvider** copie) override {
    // The copy starts with one reference, which goes to the caller. The snapshot is not read here:
    // the copied ends are brought within the text at the copy's next read.
    if (copie == nullptr) return E_POINTER;
    *copie = new PlageFournie(interne_, id_, generation_, p_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Compare(uia::ITextRangeProvider* autre, BOOL* egales) override {
    if (egales == nullptr) return E_POINTER;
    // dynamic_cast gives null both for a null argument and for a range made by another
    // implementation, and both are refused.
    const PlageFournie* o = dynamic_cast<PlageFournie*>(autre);
    if (o == nullptr) return E_INVALIDARG;
    *egales = o->id_ == id_ && o->generation_ == generation_ && o->p_.debut == p_.debut && o->p_.fin == p_.fin;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CompareEndpoints(int bout, uia::ITextRangeProvider* autre, int bout_autre, int* ecart) override {
    if (ecart == nullptr) return E_POINTER;
    // The difference is signed: this end at 3 against the other at 7 gives -4. Positions in two
    // different fields have no common order, so a range of another field is refused.
    const PlageFournie* o = dynamic_cast<PlageFournie*>(autre);
    if (o == nullptr || o->id_ != id_) return E_INVALIDARG;
    *ecart = extremite(bout) - o->extremite(bout_autre);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unite) override {
    // `lire` has already brought p_ within the text, so the expansion starts from valid ends.
    return lire([&](const ArbreAccessible&, const NoeudAccessible&, const std::u32string& t) {
      p_ = etendre_a_l_unite_uia(t, p_, unite);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE FindAttribute(int, VARIANT, BOOL, uia::ITextRangeProvider** trouvee) override {
    if (trouvee == nullptr) return E_POINTER;
    *trouvee = nullptr;  // one run: no attribute changes within the text
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindText(BSTR texte, BOOL arriere, BOOL sans_casse, uia::ITextRangeProvider** trouvee) override;
  HRESULT STDMETHODCALLTYPE GetAttributeValue(int, VARIANT* valeur) override {
    if (valeur == nullptr) return E_POINTER;
    // The variant starts empty and becomes VT_UNKNOWN only if the system supplied its "not
    // supported" object. On failure the client gets an empty value and never an unset pointer. The
    // reference obtained passes to the client with the variant.
    VariantInit(valeur);
    if (uia_systeme().non_pris_en_charge != nullptr && SUCCEEDED(uia_systeme().non_pris_en_charge(&valeur->punkVal)))
      valeur->vt = VT_UNKNOWN;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) override;
  HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) override;
  HRESULT STDMETHODCALLTYPE GetText(int longueur_max, BSTR* texte) override {
    if (texte == nullptr) return E_POINTER;
    *texte = nullptr;
    return lire([&](const ArbreAccessible&, const NoeudAccessible&, const std::u32string& t) {
      // substr cannot go out of bounds here because `lire` has just clamped both ends. Positions
      // count code points, not UTF-16 units.
      std::u32string_view x = std::u32string_view(t).substr(static_cast<std::size_t>(p_.debut),
                                                              static_cast<std::size_t>(p_.fin - p_.debut));
      // A negative maximum asks for the whole range. With the range 2 to 8 and a maximum of 4,
      // characters 2 to 5 are returned.
      if (longueur_max >= 0 && x.size() > static_cast<std::size_t>(longueur_max)) x = x.substr(0, static_cast<std::size_t>(longueur_max));
      *texte = bstr(utf8_uia(x));
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE Move(int unite, int nombre, int* deplace) override {
    if (deplace == nullptr) return E_POINTER;
    return lire([&](const ArbreAccessible&, const NoeudAccessible&, const std::u32string& t) {
      p_ = deplacer_plage_uia(t, p_, unite, nombre, deplace);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int bout, int unite, int nombre, int* deplace) override {
    if (deplace == nullptr) return E_POINTER;
    return lire([&](const ArbreAccessible&, const NoeudAccessible&, const std::u32string& t) {
      // The moved end is computed from its current position, then placed through `placer`, which
      // keeps the range in order.
      placer(bout, deplacer_limite_uia(t, extremite(bout), unite, nombre, deplace));
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int bout, uia::ITextRangeProvider* autre, int bout_autre) override {
    const PlageFournie* o = dynamic_cast<PlageFournie*>(autre);
    if (o == nullptr || o->id_ != id_) return E_INVALIDARG;
    // The position is taken from the other range as it stands, without reading the snapshot. If
    // the text has shrunk since, the next `lire` corrects it.
    placer(bout, o->extremite(bout_autre));
    return S_OK;
  }
  // The field's selection becomes the range (the field takes the focus).
  HRESULT STDMETHODCALLTYPE Select() override {
    // S_OK means that the request was accepted for a later frame, not that the selection has
    // changed yet.
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n, const std::u32string&) {
      return demander_curseur(a, n.id, static_cast<uint32_t>(p_.debut), static_cast<uint32_t>(p_.fin)) ? S_OK : REFUSE;
    });
  }
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return OPERATION_INVALIDE; }       // one selection
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return OPERATION_INVALIDE; }
  HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL) override {
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n, const std::u32string&) {
      return demander_action(a, n.id, GenreAction::Defiler) ? S_OK : REFUSE;
    });
  }
  HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** enfants) override {
    // A range without children is answered with an empty array, so a null output only goes with an
    // error.
    if (enfants == nullptr) return E_POINTER;
    *enfants = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
    return *enfants ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // 0 names the start and any other value the end, as in UI Automation's endpoint enumeration.
  int32_t extremite(int bout) const { return bout == 0 ? p_.debut : p_.fin; }
  // An end placed: the other follows it when it would cross it.
  void placer(int bout, int32_t position) {
    // This keeps debut <= fin. In the range 2 to 5, a start placed at 8 gives 8 to 8, and an end
    // placed at 1 gives 1 to 1.
    if (bout == 0) {
      p_.debut = position;
      p_.fin = std::max(p_.fin, position);
    } else {
      p_.fin = position;
      p_.debut = std::min(p_.debut, position);
    }
  }
  // Calls `f` with the snapshot, the field's record and its characters, under the mutex.
  template <class F>
  HRESULT lire(F&& f, std::source_location ou = std::source_location::current()) {
    // The trace is made before the mutex is taken, so a call stuck waiting for the mutex shows as
    // entered and not returned.
    const TraceUia trace(id_, -1, ou);
    std::lock_guard verrou(interne_->verrou);
    if (interne_->fermee) return INDISPONIBLE;
    const ArbreAccessible& a = interne_->instantane;
    const NoeudAccessible* n = a.par_id(id_);
    // The field it was made on, not another widget drawn since under its id.
    if (n == nullptr || n->role != RoleAccessible::ChampTexte || n->generation != generation_) return INDISPONIBLE;
    const std::u32string t = caracteres_uia(a.valeur(*n));
    const int32_t taille = static_cast<int32_t>(t.size());
    // The start is clamped first because it is the lower bound for the end. For the range 4 to 9,
    // a text cut to 6 characters gives 4 to 6, and one cut to 3 gives 3 to 3. The result is
    // stored, so the range does not grow back when the text does.
    p_.debut = std::clamp(p_.debut, 0, taille);
    p_.fin = std::clamp(p_.fin, p_.debut, taille);
    return f(a, *n, t);
  }

  // Shared ownership keeps the mutex and `fermee` readable after the window's object is destroyed,
  // which is how a late call can still be answered.
  std::shared_ptr<Interne> interne_;
  uint32_t id_;
  uint32_t generation_;
  PlageTexteUia p_;
  // Starts at 1: whoever creates the range owns that reference and must pass it on or release it.
  std::atomic<ULONG> references_{1};
};

// One record, by its id; the root stands for the window's record whatever its id, so that it
// exists before the first frame. Free-threaded: every call reads the snapshot under its mutex.
class Fournisseur final : public IRawElementProviderSimple,
                          public IRawElementProviderFragment,
                          public IRawElementProviderFragmentRoot,
                          public uia::IInvokeProvider,
                          public uia::IToggleProvider,
                          public uia::IValueProvider,
                          public uia::IExpandCollapseProvider,
                          public uia::IGridProvider,
                          public uia::IGridItemProvider,
                          public uia::ITableProvider,
                          public uia::ITableItemProvider,
                          public uia::IScrollItemProvider,
                          public uia::ITextProvider {
 public:
  // A record's provider stands for its generation only: once the widget is gone, even if another
  // is drawn under the same id, it answers "not available" (a reader holding it never reads the
  // other widget through it).
  Fournisseur(std::shared_ptr<Interne> interne, uint32_t id, bool racine, uint32_t generation = 0)
      : interne_(std::move(interne)), id_(id), racine_(racine), generation_(generation) {}

  // The provider of the record at `index` of `arbre` (the root's when it is the window's).
  static Fournisseur* de(const std::shared_ptr<Interne>& in, const ArbreAccessible& arbre, uint32_t index) {
    // The tree must not change during the call: callers pass either the snapshot with the mutex
    // held or the tree of the event being handled. The provider returned has one reference, owned
    // by the caller.
    const NoeudAccessible& n = arbre[index];
    return new Fournisseur(in, n.id, n.parent == AUCUN_NOEUD, n.generation);
  }

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** objet) override {
    // The pattern interfaces are checked through `offre`, which takes the mutex, so this method
    // must not be called from inside a `lire`. The answer depends on the record as it is now: a
    // client may be refused a pattern that another record has.
    const TraceUia trace(id_, static_cast<long long>(iid.Data1));
    if (objet == nullptr) return E_POINTER;
    *objet = nullptr;
    // IUnknown is reached through this one base each time because COM compares IUnknown pointers
    // to tell whether two interfaces belong to the same object. With several bases, a cast through
    // another one would give another address.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRawElementProviderSimple)) {
      *objet = static_cast<IRawElementProviderSimple*>(this);
    } else if (IsEqualIID(iid, IID_IRawElementProviderFragment)) {
      *objet = static_cast<IRawElementProviderFragment*>(this);
    } else if (IsEqualIID(iid, IID_IRawElementProviderFragmentRoot) && racine_) {
      *objet = static_cast<IRawElementProviderFragmentRoot*>(this);
    } else if (IsEqualIID(iid, uia::IID_Invoquer) && offre(MotifUia::Invoquer)) {
      *objet = static_cast<uia::IInvokeProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_Basculer) && offre(MotifUia::Basculer)) {
      *objet = static_cast<uia::IToggleProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_Valeur) && offre(MotifUia::Valeur)) {
      *objet = static_cast<uia::IValueProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_Deplier) && offre(MotifUia::Deplier)) {
      *objet = static_cast<uia::IExpandCollapseProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_Grille) && offre(MotifUia::Grille)) {
      *objet = static_cast<uia::IGridProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_ElementGrille) && offre(MotifUia::ElementGrille)) {
      *objet = static_cast<uia::IGridItemProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_Table) && offre(MotifUia::Table)) {
      *objet = static_cast<uia::ITableProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_ElementTable) && offre(MotifUia::ElementTable)) {
      *objet = static_cast<uia::ITableItemProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_DefilerElement) && offre(MotifUia::DefilerElement)) {
      *objet = static_cast<uia::IScrollItemProvider*>(this);
    } else if (IsEqualIID(iid, uia::IID_Texte) && offre(MotifUia::Texte)) {
      *objet = static_cast<uia::ITextProvider*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // Reached only when an interface was found; the failing branch returns before the count is
    // touched.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // With several threads releasing at once, the atomic decrement lets exactly one see 0 and
    // delete the object.
    const ULONG r = --references_;
    if (r == 0) delete this;
    return r;
  }

  // ---- IRawElementProviderSimple ----
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
    const TraceUia trace(id_);
    if (options == nullptr) return E_POINTER;
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID motif, IUnknown** sortie) override {
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    // An unknown pattern number gives an empty optional, and the client then receives S_OK with a
    // null pointer, which is how UI Automation says "not supported".
    const std::optional<MotifUia> m = motif_de_numero(motif);
    return lire([&](const ArbreAccessible&, const NoeudAccessible& n) {
      // interface_motif is used here and not QueryInterface, which would take the mutex already
      // held by `lire` and block.
      if (m && (motifs_uia(n) & bit_motif(*m))) *sortie = interface_motif(*m);
      return S_OK;
    }, motif);
  }

  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID propriete, VARIANT* v) override {
    if (v == nullptr) return E_POINTER;
    // An empty variant with S_OK means that this provider has no value for the property and leaves
    // the system its default. Each case below that does not apply relies on it.
    VariantInit(v);
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      // A COM boolean's true is VARIANT_TRUE, which is -1, so a C++ bool cannot be stored as it
      // is.
      const auto booleen = [v](bool b) {
        v->vt = VT_BOOL;
        v->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
      };
      // The string is allocated for the client, which frees it when it clears the variant.
      const auto texte = [v](std::string_view t) {
        v->vt = VT_BSTR;
        v->bstrVal = bstr(t);
      };
      const auto entier = [v](int i) {
        v->vt = VT_I4;
        v->lVal = i;
      };
      namespace e = etat_accessible;
      switch (propriete) {
        case UIA_ControlTypePropertyId: entier(type_controle_uia(n)); break;
        case UIA_LocalizedControlTypePropertyId:
          // With no name of its own, the type is left empty so that the system can supply its
          // standard wording for the control type.
          if (!type_controle_local_uia(n).empty()) texte(type_controle_local_uia(n));
          break;
        case UIA_NamePropertyId: texte(a.nom(n)); break;
        case UIA_HelpTextPropertyId:
          if (!aide_uia(a, n).empty()) texte(aide_uia(a, n));
          break;
        case uia::ProprieteDonneesValides:
          // Validity has a meaning only for fields that are typed into; other roles leave the
          // property unanswered.
          if (n.role == RoleAccessible::ChampTexte || n.role == RoleAccessible::ChampCode) booleen(!(n.etats & e::Invalide));
          break;
        case UIA_AutomationIdPropertyId: texte(std::to_string(n.id)); break;
        case UIA_FrameworkIdPropertyId: texte("Dozar Kavel"); break;
        case UIA_IsEnabledPropertyId: booleen(!(n.etats & e::Desactive)); break;
        case UIA_IsKeyboardFocusablePropertyId: booleen((n.etats & e::Focalisable) != 0); break;
        // An id of 0 stands for "no focus" in the tree, so a record whose id is 0 must not match
        // it.
        case UIA_HasKeyboardFocusPropertyId: booleen(a.focus() == n.id && n.id != 0); break;
        case UIA_IsOffscreenPropertyId: booleen(!(n.etats & e::Visible)); break;
        // Tells readers to treat the field as a password, whose characters are not to be spoken.
        case UIA_IsPasswordPropertyId: booleen(n.role == RoleAccessible::ChampCode); break;
        // Each record of the tree is shown in both of UI Automation's filtered views, so neither
        // view hides one.
        case UIA_IsControlElementPropertyId:
        case UIA_IsContentElementPropertyId: booleen(true); break;
        case uia::ProprieteRegionDirecte:
          // 0 means that the record is not a live region, and the property is then left empty.
          if (region_directe_uia(n) != 0) entier(region_directe_uia(n));
          break;
        // A radio button's place in its group ("2 of 3").
        case uia::ProprietePositionDansEnsemble:
          if (const auto p = place_dans_groupe_uia(a, n)) entier(p->position);
          break;
        case uia::ProprieteTailleEnsemble:
          if (const auto p = place_dans_groupe_uia(a, n)) entier(p->taille);
          break;
        case UIA_HeadingLevelPropertyId:
          // UI Automation numbers nine heading levels in a row after "none", so the level is added
          // to that constant: a level 2 heading gives "none" plus 2. A level outside 1 to 9 would
          // land on an unrelated number and is not reported.
          if (n.role == RoleAccessible::Titre && n.niveau >= 1 && n.niveau <= 9)
            entier(uia::NiveauTitreAucun + n.niveau);
          break;
        // The patterns' own properties, for the clients that read them as properties.
        case UIA_ValueValuePropertyId:
          // The pattern is checked first, so that the properties and GetPatternProvider agree on
          // what the record can do.
          if (motifs_uia(n) & bit_motif(MotifUia::Valeur)) texte(valeur_uia(a, n));
          break;
        case UIA_ValueIsReadOnlyPropertyId:
          if (motifs_uia(n) & bit_motif(MotifUia::Valeur)) booleen(valeur_lecture_seule_uia(a, n));
          break;
        case UIA_ToggleToggleStatePropertyId:
          if (motifs_uia(n) & bit_motif(MotifUia::Basculer)) entier(etat_bascule_uia(n));
          break;
        case UIA_ExpandCollapseExpandCollapseStatePropertyId:
          if (motifs_uia(n) & bit_motif(MotifUia::Deplier)) entier(etat_deplie_uia(n));
          break;
        // An unknown property is not an error: the variant stays empty and the call succeeds.
        default: break;
      }
      return S_OK;
    }, propriete);
  }

  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** hote) override {
    const TraceUia trace(id_);
    if (hote == nullptr) return E_POINTER;
    *hote = nullptr;
    // The window's record stands on the window itself: the system gives its frame, its
    // place and its process.
    if (!racine_ || interne_->fenetre == nullptr || uia_systeme().hote == nullptr) return S_OK;
    return uia_systeme().hote(interne_->fenetre, hote);
  }

  // ---- IRawElementProviderFragment ----
  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection sens, IRawElementProviderFragment** sortie) override {
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      uint32_t cible = AUCUN_NOEUD;
      // The root has no parent, and this null pointer stops the parent and sibling cases from
      // leaving the tree.
      const NoeudAccessible* parent = n.parent == AUCUN_NOEUD ? nullptr : &a[n.parent];
      switch (sens) {
        case NavigateDirection_Parent:
          // The root's parent is the window's host: the system answers for it.
          if (parent) cible = n.parent;
          break;
        case NavigateDirection_NextSibling:
          // Beyond the last child, the answer of `enfant` is compared with AUCUN_NOEUD below, so
          // no upper bound is tested here.
          if (parent) cible = a.enfant(*parent, n.rang + 1);
          break;
        case NavigateDirection_PreviousSibling:
          // The first child has nothing before it, and subtracting 1 from rank 0 would not give a
          // valid rank.
          if (parent && n.rang > 0) cible = a.enfant(*parent, n.rang - 1);
          break;
        case NavigateDirection_FirstChild: cible = a.enfant(n, 0); break;
        case NavigateDirection_LastChild:
          if (n.nombre_enfants > 0) cible = a.enfant(n, n.nombre_enfants - 1);
          break;
      }
      // A null output with S_OK tells the reader that there is nothing in that direction.
      if (cible != AUCUN_NOEUD) *sortie = Fournisseur::de(interne_, a, cible);
      return S_OK;
    }, sens);
  }

  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** sortie) override {
    const TraceUia trace(id_);
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    // The root hosted on a window has the window's identifier, which the system gives.
    if (racine_) return S_OK;
    return lire([&](const ArbreAccessible&, const NoeudAccessible& n) {
      // The record's id and generation: a widget drawn later under the same id is another
      // element.
      const int valeurs[3] = {AJOUTER_ID_EXECUTION, static_cast<int>(n.id), static_cast<int>(n.generation)};
      SAFEARRAY* t = SafeArrayCreateVector(VT_I4, 0, 3);
      if (t == nullptr) return E_OUTOFMEMORY;
      // SafeArrayPutElement copies the integer and takes a non-const pointer, which is the only
      // reason for the cast.
      for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(t, &i, const_cast<int*>(&valeurs[i]));
      *sortie = t;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* r) override {
    const TraceUia trace(id_);
    if (r == nullptr) return E_POINTER;
    *r = {};
    if (racine_) return S_OK;  // the window's own rectangle, from the system
    return lire([&](const ArbreAccessible&, const NoeudAccessible& n) {
      // Records are placed in points from the client area's corner, while UI Automation wants
      // screen pixels. With the corner at (100, 50) and 1.5 pixels per point, a record at (20, 10)
      // that is 40 wide gets left 130, top 65 and width 60.
      POINT origine{0, 0};
      // The corner is asked for at each call because the window may have moved since the last
      // frame.
      if (interne_->fenetre != nullptr) ClientToScreen(interne_->fenetre, &origine);
      const double e = interne_->pixels_par_point;
      r->left = origine.x + n.x * e;
      r->top = origine.y + n.y * e;
      r->width = n.largeur * e;
      r->height = n.hauteur * e;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** sortie) override {
    const TraceUia trace(id_);
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetFocus() override { return demander(GenreAction::Focaliser); }

  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** sortie) override {
    // The root needs no lookup by id, so 0 serves as its id, and this call succeeds without
    // reading the snapshot.
    const TraceUia trace(id_);
    if (sortie == nullptr) return E_POINTER;
    *sortie = new Fournisseur(interne_, 0, true);
    return S_OK;
  }

  // ---- IRawElementProviderFragmentRoot ----
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** sortie) override {
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& racine) {
      // The inverse of get_BoundingRectangle: with the corner at x = 100 and 1.5 pixels per point,
      // a screen x of 130 becomes 20 points. The scale must not be 0, which definir_echelle sees
      // to.
      POINT origine{0, 0};
      if (interne_->fenetre != nullptr) ClientToScreen(interne_->fenetre, &origine);
      const double e = interne_->pixels_par_point;
      const float px = static_cast<float>((x - origine.x) / e);
      const float py = static_cast<float>((y - origine.y) / e);
      const auto dedans = [&](const NoeudAccessible& m) {
        // The right and bottom edges are excluded, so a point on the edge shared by two neighbours
        // belongs to only one of them.
        return (m.etats & etat_accessible::Visible) != 0 && px >= m.x && py >= m.y && px < m.x + m.largeur &&
               py < m.y + m.hauteur;
      };
      // The deepest record showing under the point (not one kept out of view a moment); the last
      // drawn wins where records overlap.
      const NoeudAccessible* courant = &racine;
      // Stays unset when no child holds the point. The output is then null and the point falls to
      // the window itself.
      uint32_t index = AUCUN_NOEUD;
      // Each pass goes down one level at most, and the loop ends at the first level where no child
      // contains the point. A child is therefore found only through a parent that contains the
      // point too.
      for (bool descendu = true; descendu;) {
        descendu = false;
        // Testing before decrementing visits three children as 2, 1, 0 and ends without taking an
        // unsigned count below zero.
        for (uint32_t i = courant->nombre_enfants; i-- > 0;) {
          const uint32_t k = a.enfant(*courant, i);
          if (dedans(a[k])) {
            courant = &a[k];
            index = k;
            descendu = true;
            break;
          }
        }
      }
      if (index != AUCUN_NOEUD) *sortie = Fournisseur::de(interne_, a, index);
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** sortie) override {
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible&) {
      const uint32_t i = a.focus() == 0 ? AUCUN_NOEUD : a.trouver(a.focus());
      // The window's own record is not returned as the focused element: null tells the system that
      // nothing inside the window has the focus.
      if (i != AUCUN_NOEUD && a[i].parent != AUCUN_NOEUD) *sortie = Fournisseur::de(interne_, a, i);
      return S_OK;
    });
  }

  // ---- The patterns ----
  HRESULT STDMETHODCALLTYPE Invoke() override { return demander(GenreAction::Appuyer); }

  HRESULT STDMETHODCALLTYPE Toggle() override { return demander(GenreAction::Basculer); }
  HRESULT STDMETHODCALLTYPE get_ToggleState(int* etat) override {
    if (etat == nullptr) return E_POINTER;
    return lire([&](const ArbreAccessible&, const NoeudAccessible& n) {
      *etat = etat_bascule_uia(n);
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR valeur) override {
    // The new text is wiped once queued: it may be a code.
    TexteSecret texte;
    // A null or empty value goes on as empty text, which asks for the field to be cleared.
    if (valeur != nullptr && *valeur != L'\0') {
      const int n = WideCharToMultiByte(CP_UTF8, 0, valeur, -1, nullptr, 0, nullptr, nullptr);
      // The length -1 makes the count include the final zero, so 0 is a failure and 1 would be an
      // empty text. "é1" gives 4: two bytes, one byte and the zero.
      if (n <= 1) return E_INVALIDARG;
      // The buffer must have room for the zero that the conversion writes; it is taken off just
      // after.
      texte.resize(static_cast<std::size_t>(n));
      WideCharToMultiByte(CP_UTF8, 0, valeur, -1, texte.data(), n, nullptr, nullptr);
      texte.resize(static_cast<std::size_t>(n - 1));  // without the final zero
    }
    // The view points into `texte`, which disappears when this method returns.
    return demander(GenreAction::SaisirTexte, texte.view());
  }
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* valeur) override {
    if (valeur == nullptr) return E_POINTER;
    *valeur = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      *valeur = bstr(valeur_uia(a, n));
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* lecture_seule) override {
    if (lecture_seule == nullptr) return E_POINTER;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      *lecture_seule = valeur_lecture_seule_uia(a, n) ? TRUE : FALSE;
      return S_OK;
    });
  }

  // A table's grid: a cell out of view is not in the tree; asked for, its row is brought into
  // view and the cell is there at the next frame.
  HRESULT STDMETHODCALLTYPE GetItem(int ligne, int colonne, IRawElementProviderSimple** sortie) override {
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      // On a table, ligne_uia and colonne_uia give the numbers of rows and columns. With 10 rows,
      // 0 to 9 are accepted and 10 is an invalid argument, not a row to scroll to.
      if (ligne < 0 || colonne < 0 || ligne >= ligne_uia(n) || colonne >= colonne_uia(n)) return E_INVALIDARG;
      const uint32_t c = element_grille_uia(a, n, ligne, colonne);
      // The cell exists in the table but has no record in this frame. The scroll is queued and the
      // reader gets "not available", so it has to ask again once the row is drawn.
      if (c == AUCUN_NOEUD) {
        (void)demander_defilement(a, n.id, static_cast<uint32_t>(ligne));
        return INDISPONIBLE;
      }
      *sortie = Fournisseur::de(interne_, a, c);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_RowCount(int* nombre) override { return compte(nombre, true); }
  HRESULT STDMETHODCALLTYPE get_ColumnCount(int* nombre) override { return compte(nombre, false); }
  HRESULT STDMETHODCALLTYPE get_Row(int* i) override { return place(i, true); }
  HRESULT STDMETHODCALLTYPE get_Column(int* i) override { return place(i, false); }
  HRESULT STDMETHODCALLTYPE get_RowSpan(int* n) override { return un(n); }
  HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* n) override { return un(n); }
  HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** sortie) override {
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      // A record that belongs to no table gives a null output with S_OK.
      const uint32_t t = a.tableau_de(n);
      if (t != AUCUN_NOEUD) *sortie = Fournisseur::de(interne_, a, t);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** sortie) override { return elements(sortie, false); }
  HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** sortie) override { return elements(sortie, true); }
  HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(int* sens) override {
    if (sens == nullptr) return E_POINTER;
    *sens = 0;  // by rows
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** sortie) override { return elements(sortie, false); }
  HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** sortie) override { return elements(sortie, true); }
  HRESULT STDMETHODCALLTYPE ScrollIntoView() override { return demander(GenreAction::Defiler); }

  // The text pattern of a text field: its selection (the caret when nothing is selected, at
  // its start when it has not the focus), its whole text, a range at a point.
  HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** plages) override {
    // With nothing selected the two ends are equal, which gives the empty range that readers take
    // for the caret.
    return plage_unique(plages, [](const ArbreAccessible& a, const NoeudAccessible& n) {
      const CurseurTexte c = a.curseur(n);
      return PlageTexteUia{c.debut, c.fin};
    });
  }
  HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** plages) override {
    // The whole text is reported as visible, without regard to how much of it the field shows.
    return plage_unique(plages, [](const ArbreAccessible& a, const NoeudAccessible& n) {
      return PlageTexteUia{0, static_cast<int32_t>(caracteres_uia(a.valeur(n)).size())};
    });
  }
  HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*, uia::ITextRangeProvider** plage) override {
    if (plage == nullptr) return E_POINTER;
    *plage = nullptr;
    return E_INVALIDARG;  // a field's text holds no element
  }
  HRESULT STDMETHODCALLTYPE RangeFromPoint(uia::Point point, uia::ITextRangeProvider** plage) override {
    if (plage == nullptr) return E_POINTER;
    *plage = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      // The character nearest the point (in window points), the range empty before it.
      POINT origine{0, 0};
      if (interne_->fenetre != nullptr) ClientToScreen(interne_->fenetre, &origine);
      const double e = interne_->pixels_par_point;
      const double px = (point.x - origine.x) / e, py = (point.y - origine.y) / e;
      // Without a layout, or with no glyph in it, the range falls at the start of the text.
      int32_t meilleur = 0;
      double distance = 1e300;
      if (const DispositionTexte* d = a.disposition(n)) {
        const auto glyphes = a.glyphes(*d);
        for (std::size_t i = 0; i < glyphes.size(); ++i) {
          // Distances are measured to the middle of each glyph: one at x = 10 that is 6 wide
          // counts as 13.
          const double cx = glyphes[i].x + glyphes[i].largeur / 2, cy = glyphes[i].y + d->hauteur / 2;
          const double dist = (cx - px) * (cx - px) + (cy - py) * (cy - py);
          // Squared distances sort in the same order as distances, so no root is taken. On a tie
          // the earlier glyph is kept. The glyph's index is used directly as the character's
          // position, so the layout must hold one glyph per character, in order.
          if (dist < distance) {
            distance = dist;
            meilleur = static_cast<int32_t>(i);
          }
        }
      }
      *plage = new PlageFournie(interne_, n, {meilleur, meilleur});
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_DocumentRange(uia::ITextRangeProvider** plage) override {
    if (plage == nullptr) return E_POINTER;
    *plage = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      // The text calls apply to plain text fields only; a code field is refused here like any
      // other role.
      if (n.role != RoleAccessible::ChampTexte) return REFUSE;
      *plage = new PlageFournie(interne_, n, {0, static_cast<int32_t>(caracteres_uia(a.valeur(n)).size())});
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* selection) override {
    if (selection == nullptr) return E_POINTER;
    *selection = 1;  // one selection
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Expand() override { return deplier(true); }
  HRESULT STDMETHODCALLTYPE Collapse() override { return deplier(false); }
  HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(int* etat) override {
    if (etat == nullptr) return E_POINTER;
    return lire([&](const ArbreAccessible&, const NoeudAccessible& n) {
      *etat = etat_deplie_uia(n);
      return S_OK;
    });
  }

 private:
  // Calls `f` with the snapshot and this provider's record, under the mutex; "not available"
  // when the record is gone (another screen) or the window is.
  template <class F>
  HRESULT lire(F&& f, long long detail = -1, std::source_location ou = std::source_location::current()) {
    // Made before the mutex is taken, so that time spent waiting for it appears in the trace as
    // part of the call.
    const TraceUia trace(id_, detail, ou);
    std::lock_guard verrou(interne_->verrou);
    if (interne_->fermee) return INDISPONIBLE;
    const ArbreAccessible& a = interne_->instantane;
    // The root is found by its place in the tree, so it stays valid when the window's record
    // changes id or generation.
    const NoeudAccessible* n = racine_ ? a.racine() : a.par_id(id_);
    // An id may be used again by a later widget, and the generation tells the two apart. The root
    // is exempt because it is created with generation 0.
    if (n != nullptr && !racine_ && n->generation != generation_) return INDISPONIBLE;
    if (n == nullptr) {
      if (!racine_) return INDISPONIBLE;
      // The root before the first frame: a window with nothing inside yet (its title comes
      // from the window itself, through the host).
      static const ArbreAccessible vide = [] {
        // Built once and shared by later calls, which only read it. The record is added first and
        // the tree then closed with `terminer`, before anything can read it.
        ArbreAccessible v;
        NoeudAccessible fenetre;
        fenetre.role = RoleAccessible::Fenetre;
        v.ajouter(fenetre, AUCUN_NOEUD, {});
        v.terminer();
        return v;
      }();
      return f(vide, *vide.racine());
    }
    return f(a, *n);
  }

  bool offre(MotifUia m) {
    // Stays false when the record or the window is gone, so QueryInterface then refuses each
    // pattern.
    bool oui = false;
    (void)lire([&](const ArbreAccessible&, const NoeudAccessible& n) {
      oui = (motifs_uia(n) & bit_motif(m)) != 0;
      return S_OK;
    });
    return oui;
  }

  // A pattern's interface (a new reference); each is a base of this object.
  IUnknown* interface_motif(MotifUia m) {
    // Each cast goes through the pattern's own base, so the pointer returned leads to that
    // interface's methods. A cast through another base would point at another method table.
    IUnknown* i = nullptr;
    switch (m) {
      case MotifUia::Invoquer: i = static_cast<uia::IInvokeProvider*>(this); break;
      case MotifUia::Basculer: i = static_cast<uia::IToggleProvider*>(this); break;
      case MotifUia::Valeur: i = static_cast<uia::IValueProvider*>(this); break;
      case MotifUia::Deplier: i = static_cast<uia::IExpandCollapseProvider*>(this); break;
      case MotifUia::Grille: i = static_cast<uia::IGridProvider*>(this); break;
      case MotifUia::ElementGrille: i = static_cast<uia::IGridItemProvider*>(this); break;
      case MotifUia::Table: i = static_cast<uia::ITableProvider*>(this); break;
      case MotifUia::ElementTable: i = static_cast<uia::ITableItemProvider*>(this); break;
      case MotifUia::DefilerElement: i = static_cast<uia::IScrollItemProvider*>(this); break;
      case MotifUia::Texte: i = static_cast<uia::ITextProvider*>(this); break;
    }
    // The reference added here belongs to the client that receives the pointer.
    i->AddRef();
    return i;
  }

  // A reader's request, checked against the snapshot and queued for the next frame.
  HRESULT demander(GenreAction g, std::string_view texte = {}, std::source_location ou = std::source_location::current()) {
    // `ou` is passed along so that the trace names the public method, such as Invoke or Toggle,
    // and not this helper. The -1 only fills the detail's place before it.
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      return demander_action(a, n.id, g, texte) ? S_OK : REFUSE;
    }, -1, ou);
  }

  // An array of one range of the field, made by `f`.
  template <class F>
  HRESULT plage_unique(SAFEARRAY** plages, F&& f, std::source_location ou = std::source_location::current()) {
    if (plages == nullptr) return E_POINTER;
    *plages = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      if (n.role != RoleAccessible::ChampTexte) return REFUSE;
      SAFEARRAY* t = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
      if (t == nullptr) return E_OUTOFMEMORY;
      PlageFournie* p = new PlageFournie(interne_, n, f(a, n));
      LONG i = 0;
      // The array adds its own reference to the range, so the one from creation is released just
      // after. From then on, destroying the array frees the range.
      SafeArrayPutElement(t, &i, static_cast<uia::ITextRangeProvider*>(p));
      p->Release();
      *plages = t;
      return S_OK;
    }, -1, ou);
  }

  HRESULT compte(int* nombre, bool lignes, std::source_location ou = std::source_location::current()) {
    if (nombre == nullptr) return E_POINTER;
    return lire([&](const ArbreAccessible&, const NoeudAccessible& n) {
      *nombre = lignes ? ligne_uia(n) : colonne_uia(n);
      return S_OK;
    }, -1, ou);
  }

  HRESULT place(int* i, bool ligne, std::source_location ou = std::source_location::current()) {
    if (i == nullptr) return E_POINTER;
    return lire([&](const ArbreAccessible&, const NoeudAccessible& n) {
      *i = ligne ? ligne_uia(n) : colonne_uia(n);
      return S_OK;
    }, -1, ou);
  }

  static HRESULT un(int* n) {
    if (n == nullptr) return E_POINTER;
    *n = 1;  // the toolkit's tables join no cells
    return S_OK;
  }

  // The header cells of a table's columns or of a cell's column (`colonnes`), or none (rows
  // have no headers), as the array of elements UI Automation expects.
  HRESULT elements(SAFEARRAY** sortie, bool colonnes, std::source_location ou = std::source_location::current()) {
    if (sortie == nullptr) return E_POINTER;
    *sortie = nullptr;
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      const std::vector<uint32_t> entetes = colonnes ? entetes_colonnes_uia(a, n) : std::vector<uint32_t>();
      // With no headers the array is empty and not null, so a reader can walk through it without a
      // special case.
      SAFEARRAY* t = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(entetes.size()));
      if (t == nullptr) return E_OUTOFMEMORY;
      for (LONG i = 0; i < static_cast<LONG>(entetes.size()); ++i) {
        Fournisseur* f = Fournisseur::de(interne_, a, entetes[static_cast<std::size_t>(i)]);
        SafeArrayPutElement(t, &i, static_cast<IRawElementProviderSimple*>(f));  // takes its own reference
        f->Release();
      }
      *sortie = t;
      return S_OK;
    }, -1, ou);
  }

  HRESULT deplier(bool ouvrir, std::source_location ou = std::source_location::current()) {
    return lire([&](const ArbreAccessible& a, const NoeudAccessible& n) {
      // Expand and Collapse can be called on an interface obtained earlier, so the record is
      // checked again as it is now.
      if (!(motifs_uia(n) & bit_motif(MotifUia::Deplier))) return REFUSE;
      // An empty optional means that the record is already in the state asked for: nothing is
      // queued and the call succeeds.
      const std::optional<GenreAction> g = demande_deplier(n, ouvrir);
      if (!g) return S_OK;  // already as asked
      return demander_action(a, n.id, *g) ? S_OK : REFUSE;
    }, -1, ou);
  }

  std::shared_ptr<Interne> interne_;
  // Not looked up for the root, which is created with 0.
  uint32_t id_;
  bool racine_;
  uint32_t generation_;
  std::atomic<ULONG> references_{1};
};

// ---- What a text range needs of the providers ------------------------------------------------

HRESULT PlageFournie::GetEnclosingElement(IRawElementProviderSimple** element) {
  if (element == nullptr) return E_POINTER;
  *element = nullptr;
  // `lire` has just found this id in the same tree under the same mutex, so the index is valid.
  return lire([&](const ArbreAccessible& a, const NoeudAccessible& n, const std::u32string&) {
    *element = Fournisseur::de(interne_, a, a.trouver(n.id));
    return S_OK;
  });
}

HRESULT PlageFournie::FindText(BSTR texte, BOOL arriere, BOOL sans_casse, uia::ITextRangeProvider** trouvee) {
  if (trouvee == nullptr) return E_POINTER;
  *trouvee = nullptr;
  std::string cherche;
  if (texte != nullptr && SysStringLen(texte) > 0) {
    // A BSTR carries its length, which is given here, so the count holds no final zero to remove,
    // unlike in SetValue.
    const int n = WideCharToMultiByte(CP_UTF8, 0, texte, static_cast<int>(SysStringLen(texte)), nullptr, 0, nullptr, nullptr);
    cherche.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, texte, static_cast<int>(SysStringLen(texte)), cherche.data(), n, nullptr, nullptr);
  }
  if (cherche.empty()) return E_INVALIDARG;
  return lire([&](const ArbreAccessible&, const NoeudAccessible& n, const std::u32string& t) {
    // Latin letters without their case, as the program's texts need.
    const auto plier = [&](std::u32string x) {
      if (sans_casse) {
        for (char32_t& c : x) {
          // In both ranges the small letter lies 0x20 after the capital: É, U+00C9, becomes é,
          // U+00E9. U+00D7 is the multiplication sign and not a letter. Each character gives
          // exactly one character, so positions in the folded text remain valid in the original.
          if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
        }
      }
      return x;
    };
    // Only the range's own characters are searched, so a match has to lie wholly inside it.
    const std::u32string dedans = plier(t.substr(static_cast<std::size_t>(p_.debut), static_cast<std::size_t>(p_.fin - p_.debut)));
    const std::u32string aiguille = plier(caracteres_uia(cherche));
    const std::size_t i = arriere ? dedans.rfind(aiguille) : dedans.find(aiguille);
    // Not finding the text is a normal answer: S_OK with a null range.
    if (i == std::u32string::npos) return S_OK;
    // The index counts from the range's start and is shifted back to the field's positions: 4
    // letters found at 3 in a range starting at 10 give 13 to 17.
    const int32_t debut = p_.debut + static_cast<int32_t>(i);
    *trouvee = new PlageFournie(interne_, n, {debut, debut + static_cast<int32_t>(aiguille.size())});
    return S_OK;
  });
}

// One rectangle a line, in screen pixels, as four numbers each (left, top, width, height).
HRESULT PlageFournie::GetBoundingRectangles(SAFEARRAY** rectangles) {
  if (rectangles == nullptr) return E_POINTER;
  *rectangles = nullptr;
  return lire([&](const ArbreAccessible& a, const NoeudAccessible& n, const std::u32string&) {
    std::vector<double> r;
    // A field with no layout in this frame gives an empty array.
    if (const DispositionTexte* d = a.disposition(n)) {
      POINT origine{0, 0};
      if (interne_->fenetre != nullptr) ClientToScreen(interne_->fenetre, &origine);
      const double e = interne_->pixels_par_point;
      const auto glyphes = a.glyphes(*d);
      // The loop stops at the end of the range or of the glyphs, whichever comes first, because
      // the layout may hold fewer glyphs than the text has characters.
      for (int32_t i = p_.debut; i < p_.fin && static_cast<std::size_t>(i) < glyphes.size(); ++i) {
        const GlypheTexte& g = glyphes[static_cast<std::size_t>(i)];
        const double x = origine.x + g.x * e, y = origine.y + g.y * e, l = g.largeur * e;
        // The last rectangle occupies the last four numbers: left at size - 4, top at size - 3,
        // width at size - 2 and height at size - 1. An equal top means the same line.
        if (!r.empty() && r[r.size() - 3] == y) {
          // The width is measured again from the line's left edge: a rectangle starting at 100,
          // followed by a glyph at 108 that is 6 wide, becomes 14 wide.
          r[r.size() - 2] = x + l - r[r.size() - 4];  // the line goes on
        } else {
          r.insert(r.end(), {x, y, l, d->hauteur * e});
        }
      }
    }
    SAFEARRAY* t = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(r.size()));
    if (t == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(r.size()); ++i) SafeArrayPutElement(t, &i, &r[static_cast<std::size_t>(i)]);
    *rectangles = t;
    return S_OK;
  });
}

// ---- The window --------------------------------------------------------------------------------

// The window's provider state, found by its procedure (one window per process).
std::weak_ptr<Interne> g_fenetre;
// Guards g_fenetre, since a weak_ptr cannot be read on one thread while another assigns it.
std::mutex g_verrou_fenetre;
// The procedure replaced, which every other message goes to (kept after the state is gone).
std::atomic<WNDPROC> g_precedente{nullptr};

void activer_interne(const std::shared_ptr<Interne>& in);

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<Interne> in;
  {
    // Held only while the pointer is copied. The calls below can send messages that come back into
    // this procedure on the same thread, and the mutex is not recursive. The copy keeps the state
    // alive until the message is handled.
    std::lock_guard v(g_verrou_fenetre);
    in = g_fenetre.lock();
  }
  // The object id is a 32-bit number that may arrive in a 64-bit lparam without its sign:
  // 0xFFFFFFE7 cut to a LONG is -25.
  if (in != nullptr && message == WM_GETOBJECT && static_cast<LONG>(lparam) == RACINE_UIA && uia_systeme().retourner != nullptr) {
    const TraceUia trace("WM_GETOBJECT", 0);
    // The tree is switched on only when a client first asks, so a window without a reader does not
    // pay for it.
    if (!in->active.load()) activer_interne(in);
    Fournisseur* racine = new Fournisseur(in, 0, true);
    const LRESULT r = uia_systeme().retourner(hwnd, wparam, lparam, racine);
    // The system holds its own reference if it keeps the provider, so the one from creation is
    // given back.
    racine->Release();
    return r;
  }
  // Read even when the state is gone, because this procedure may still be called after the
  // destructor.
  const WNDPROC precedente = g_precedente.load();
  if (precedente != nullptr) return CallWindowProcW(precedente, hwnd, message, wparam, lparam);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void lever_evenements(const std::shared_ptr<Interne>& in, const ArbreAccessible& avant, const ArbreAccessible& apres,
                      std::span<const EvenementAccessible> evenements) {
  const FonctionsUia& f = uia_systeme();
  // Leaving here when no client listens saves the comparison of the two trees and the creation of
  // providers.
  if (evenements.empty() || f.ecoute == nullptr || !f.ecoute()) return;
  evenements_uia(avant, apres, evenements, in->evenements);
  for (const EvenementUia& e : in->evenements) {
    const uint32_t i = apres.trouver(e.id);
    // An event about a record absent from the new tree has no provider to be raised on.
    if (i == AUCUN_NOEUD) continue;
    Fournisseur* p = Fournisseur::de(in, apres, i);
    if ((e.genre == uia::EvenementFocus || e.genre == uia::EvenementRegionDirecte) && f.evenement) {
      f.evenement(p, e.genre);
    } else if (e.genre == uia::EvenementPropriete && f.propriete) {
      VARIANT ancien, nouveau;
      VariantInit(&ancien);
      VariantInit(&nouveau);
      // The two values must have the type that GetPropertyValue gives for the same property: text,
      // boolean, or integer for the rest.
      if (e.texte) {
        ancien.vt = nouveau.vt = VT_BSTR;
        ancien.bstrVal = bstr(e.ancien_texte);
        nouveau.bstrVal = bstr(e.nouveau_texte);
      } else if (e.propriete == uia::ProprieteActive || e.propriete == uia::ProprieteDonneesValides) {
        ancien.vt = nouveau.vt = VT_BOOL;
        ancien.boolVal = e.ancien ? VARIANT_TRUE : VARIANT_FALSE;
        nouveau.boolVal = e.nouveau ? VARIANT_TRUE : VARIANT_FALSE;
      } else {
        ancien.vt = nouveau.vt = VT_I4;
        ancien.lVal = e.ancien;
        nouveau.lVal = e.nouveau;
      }
      // The variants are passed by value and still belong to this function, so the strings are
      // freed just after. For booleans and integers, clearing frees nothing.
      f.propriete(p, e.propriete, ancien, nouveau);
      VariantClear(&ancien);
      VariantClear(&nouveau);
    } else if (e.genre == uia::EvenementStructure && f.structure) {
      // Must stay the same triple as GetRuntimeId returns, or the reader could not match the event
      // with an element it knows.
      int id_execution[3] = {AJOUTER_ID_EXECUTION, static_cast<int>(e.id), static_cast<int>(apres[i].generation)};
      f.structure(p, 2 /* children invalidated */, id_execution, 3);
    }
    // Outside the branches, so that the provider is also released when no function was there to
    // raise the event.
    p->Release();
  }
}

void activer_interne(const std::shared_ptr<Interne>& in) {
  // The exchange lets only the first caller through, even if two threads arrive together, so the
  // receiver is installed once.
  if (in->active.exchange(true)) return;
  // The receiver is held outside this state, so a strong reference would keep the state alive
  // after its owner. With a weak one, a late call finds nothing and returns.
  std::weak_ptr<Interne> faible = in;
  definir_recepteur_accessible([faible](const ArbreAccessible& avant, const ArbreAccessible& apres,
                                        std::span<const EvenementAccessible> evenements) {
    std::shared_ptr<Interne> in = faible.lock();
    if (in == nullptr) return;
    {
      // Its own trace shows when the drawing thread is the one waiting for a reader to leave the
      // mutex.
      const TraceUia trace("instantane", 0);
      std::lock_guard v(in->verrou);
      in->instantane = apres;
    }
    // Called after the block that holds the mutex: raising an event may bring the reader back into
    // a provider, whose `lire` takes that same mutex.
    lever_evenements(in, avant, apres, evenements);
  });
  // The receiver is installed first, so that the first tree produced finds it in place. The
  // repaint then asks for a frame without waiting for the user to act.
  activer_accessibilite(true);
  if (in->repeindre) in->repeindre();
}

}  // namespace

AccessibiliteWindows::AccessibiliteWindows(GLFWwindow* fenetre_glfw, std::function<void()> repeindre)
    : interne_(std::make_shared<Interne>()) {
  interne_->repeindre = std::move(repeindre);
  HWND fenetre = fenetre_glfw == nullptr ? nullptr : glfwGetWin32Window(fenetre_glfw);
  // Without a native window the object still exists and can give a root provider, but no procedure
  // is replaced and the destructor has none to restore.
  if (fenetre == nullptr) return;
  interne_->fenetre = fenetre;
  {
    std::lock_guard v(g_verrou_fenetre);
    // Set before the procedure is installed, so that the first message it receives already finds
    // the state.
    g_fenetre = interne_;
  }
  interne_->precedente =
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(fenetre, GWLP_WNDPROC));
  // Also stored before the installation: a message arriving in between would otherwise go to
  // DefWindowProcW and miss GLFW's handling.
  g_precedente.store(interne_->precedente);
  SetWindowLongPtrW(fenetre, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
}

AccessibiliteWindows::~AccessibiliteWindows() {
  Interne& in = *interne_;
  // The former procedure is put back only if ours is still the one installed. If another was
  // placed over it since, restoring would cut that one out; ours then stays in the chain and
  // forwards through g_precedente.
  if (in.fenetre != nullptr &&
      GetWindowLongPtrW(in.fenetre, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&procedure)) {
    SetWindowLongPtrW(in.fenetre, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(in.precedente));
  }
  // Done only if this state switched the tree on, and before the snapshot is emptied, so that no
  // new tree is received during the closing.
  if (in.active.load()) {
    definir_recepteur_accessible({});
    activer_accessibilite(false);
  }
  {
    std::lock_guard v(g_verrou_fenetre);
    // Another instance may have registered its own state since, and that one must be left in
    // place.
    if (g_fenetre.lock() == interne_) g_fenetre.reset();
  }
  // Providers still held by readers answer "not available" from now on.
  std::lock_guard v(in.verrou);
  // Taking the mutex first waits for any reader's call in progress. Those that follow see the flag
  // and do not touch the tree.
  in.fermee = true;
  // Readers may keep the state alive for long, so the tree's contents are emptied now and not with
  // the last provider.
  in.instantane.vider();
}

// Has the same effect as a reader's first request, and calling it again changes nothing.
void AccessibiliteWindows::activer() { activer_interne(interne_); }

bool AccessibiliteWindows::active() const { return interne_->active.load(); }

// The caller owns the one reference of the new provider and must release it.
IRawElementProviderSimple* AccessibiliteWindows::racine() { return new Fournisseur(interne_, 0, true); }

void AccessibiliteWindows::definir_echelle(float pixels_par_point) {
  std::lock_guard v(interne_->verrou);
  // The scale divides screen positions in ElementProviderFromPoint and RangeFromPoint, so zero or
  // a negative value is replaced by 1.
  interne_->pixels_par_point = pixels_par_point > 0.f ? pixels_par_point : 1.f;
}

#endif
