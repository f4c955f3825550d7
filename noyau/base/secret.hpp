#pragma once
// Buffers for secrets: the typed codes, the derived key and the decrypted dossier text.
// Every byte they ever held is overwritten with zeros, over the whole allocated capacity,
// before the memory goes back to the allocator (sodium_memzero cannot be optimised away).
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Overwrites with zeros `octets` of the stack below the caller's frame, where the calls it
// returned from left their locals and the registers they saved (a key, a dossier's texts). Done
// a little at a time going down, each step within a page of the one above it: a thread's stack
// is made usable page after page as it is reached (the page below the last one used is a guard
// on Windows), and an area reached all at once past it would be a fault. `octets` must be well
// within the room left on the thread's stack.
void effacer_pile_en_dessous(std::size_t octets) noexcept;

template <class T>
struct AllocateurEffacant {
  using value_type = T;
  AllocateurEffacant() = default;
  template <class U>
  AllocateurEffacant(const AllocateurEffacant<U>&) {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) {
    sodium_memzero(p, n * sizeof(T));
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const AllocateurEffacant<U>&) const { return true; }
};

// The same for bytes that are always written whole before being read (a decrypted file):
// elements made without a value are left uninitialised, as `new T` leaves them, because
// zero-filling tens of megabytes just before overwriting them is waste.
template <class T>
struct AllocateurEffacantBrut : AllocateurEffacant<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = AllocateurEffacantBrut<U>;
  };
  AllocateurEffacantBrut() = default;
  template <class U>
  AllocateurEffacantBrut(const AllocateurEffacantBrut<U>&) {}

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

using OctetsSecrets = std::vector<uint8_t, AllocateurEffacantBrut<uint8_t>>;

// A text that may hold a secret. Unlike std::string it has no small-string buffer inside the
// object, so the wiping allocator sees every byte; `effacer` wipes and empties it at once.
class TexteSecret {
 public:
  TexteSecret() = default;
  explicit TexteSecret(std::string_view t) { append(t.data(), t.size()); }
  TexteSecret(const TexteSecret&) = default;
  TexteSecret& operator=(const TexteSecret&) = default;
  TexteSecret(TexteSecret&& o) noexcept : v_(std::move(o.v_)) { o.v_.clear(); }
  TexteSecret& operator=(TexteSecret&& o) noexcept {
    if (this != &o) {
      effacer();
      v_ = std::move(o.v_);
      o.v_.clear();
    }
    return *this;
  }
  ~TexteSecret() { effacer(); }

  void append(const char* p, std::size_t n) { v_.insert(v_.end(), p, p + n); }
  void append(std::string_view t) { append(t.data(), t.size()); }
  void push_back(char c) { v_.push_back(c); }
  void reserve(std::size_t n) { v_.reserve(n); }
  // Changes the length (new bytes are zeros); growing may move the text to a larger buffer, and
  // the old one is wiped when released.
  void resize(std::size_t n) { v_.resize(n); }
  std::size_t size() const { return v_.size(); }
  std::size_t capacity() const { return v_.capacity(); }
  bool empty() const { return v_.empty(); }
  char* data() { return v_.data(); }
  const char* data() const { return v_.data(); }
  std::string_view view() const { return {v_.data(), v_.size()}; }

  // Overwrites the whole capacity with zeros and empties the text (the memory is kept).
  void effacer() {
    if (v_.capacity() != 0) sodium_memzero(v_.data(), v_.capacity());
    v_.clear();
  }

 private:
  std::vector<char, AllocateurEffacant<char>> v_;
};

// A large buffer for a dossier's text on its way to or from the file: the JSON text written
// straight into it, sealed in place, kept for the next save. It is one mapping of its own,
// locked in memory when the system allows it (a refusal is silent), kept out of core dumps and
// fenced by guard pages, reused from one use to the next so that its pages are not faulted in
// afresh each time. What a use wrote is wiped at the start of the next one (`effacer`), and the
// whole mapping when it is released.
class ZoneSecrete {
 public:
  ZoneSecrete() = default;
  ZoneSecrete(const ZoneSecrete&) = delete;
  ZoneSecrete& operator=(const ZoneSecrete&) = delete;
  ZoneSecrete(ZoneSecrete&& o) noexcept { prendre(o); }
  ZoneSecrete& operator=(ZoneSecrete&& o) noexcept {
    if (this != &o) {
      liberer();
      prendre(o);
    }
    return *this;
  }
  ~ZoneSecrete() { liberer(); }

  uint8_t* data() { return p_; }
  const uint8_t* data() const { return p_; }
  std::size_t size() const { return taille_; }
  std::size_t capacite() const { return capacite_; }
  std::span<const uint8_t> octets() const { return {p_, taille_}; }
  std::string_view texte() const { return {reinterpret_cast<const char*>(p_), taille_}; }

  // At least `n` bytes of room, the content kept. Growing moves it to a new mapping and wipes
  // the old one whole. Throws std::bad_alloc when no memory can be had.
  void reserver(std::size_t n);
  // Sets the length; the bytes up to it count as written (and so are wiped later). Growing past
  // the capacity reserves first; the new bytes are not initialised.
  void redimensionner(std::size_t n) {
    if (n > capacite_) reserver(n);
    taille_ = n;
    if (n > haut_) haut_ = n;
  }
  // Wipes every byte written since the last wipe and empties the zone; the mapping is kept.
  void effacer() {
    if (haut_ != 0) sodium_memzero(p_, haut_);
    taille_ = 0;
    haut_ = 0;
  }
  // Wipes the whole mapping and gives it back.
  void liberer();

 private:
  void prendre(ZoneSecrete& o) {
    p_ = o.p_;
    taille_ = o.taille_;
    capacite_ = o.capacite_;
    haut_ = o.haut_;
    o.p_ = nullptr;
    o.taille_ = o.capacite_ = o.haut_ = 0;
  }

  uint8_t* p_ = nullptr;
  std::size_t taille_ = 0;
  std::size_t capacite_ = 0;
  std::size_t haut_ = 0;  // bytes written since the last wipe
};
