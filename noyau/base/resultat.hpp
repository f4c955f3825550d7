#pragma once
// Success or failure of an operation. Most operations of the program answer either a value
// or a French message for the status bar; this is the one shape they share.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

template <class E = std::string>
struct Echec {
  E erreur;
};

inline Echec<std::string> echec(std::string message) { return Echec<std::string>{std::move(message)}; }

template <class T, class E = std::string>
class [[nodiscard]] Resultat {
 public:
  Resultat(T valeur) : v_(std::in_place_index<0>, std::move(valeur)) {}
  Resultat(Echec<E> e) : v_(std::in_place_index<1>, std::move(e.erreur)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& valeur() & { return std::get<0>(v_); }
  const T& valeur() const& { return std::get<0>(v_); }
  T&& valeur() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }

  const E& erreur() const& { return std::get<1>(v_); }
  E&& erreur() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

// An operation that gives nothing back on success.
template <class E>
class [[nodiscard]] Resultat<void, E> {
 public:
  Resultat() = default;
  Resultat(Echec<E> e) : erreur_(std::move(e.erreur)), echoue_(true) {}

  bool ok() const { return !echoue_; }
  explicit operator bool() const { return ok(); }
  const E& erreur() const& { return erreur_; }
  E&& erreur() && { return std::move(erreur_); }

 private:
  E erreur_{};
  bool echoue_ = false;
};
