// What the backend and its tests rely on from the COM runtime, checked alike against the stand-in
// (off Windows) and against real COM (on Windows and under Wine).
#include <gtest/gtest.h>

#include <atomic>

#include "com_test_support.h"
#include "platform/win32.h"

// COM interfaces declare no destructor; the object here is destroyed only by its own Release.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

namespace {

using comtest::OnNewThread;
using comtest::ScopedComInit;

// A class of the tests' own, which nothing else answers for.
constexpr CLSID kTestClass = {
    0x5A1C3E27, 0x40D2, 0x4F0B, {0x9C, 0x61, 0x2B, 0x7E, 0x15, 0x8A, 0xD3, 0x44}};

HRESULT Register(comtest::CountingClass* classObject, DWORD* cookie) {
  return CoRegisterClassObject(kTestClass, classObject, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                               cookie);
}

// E_OUTOFMEMORY when the registered class object was reached.
HRESULT Create() {
  void* object = nullptr;
  const HRESULT hr =
      CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object);
  if (object != nullptr) static_cast<IUnknown*>(object)->Release();
  return hr;
}

// The scripted spelling service is found only from the apartment that registered it: the tests
// register it from the thread whose backend looks for it.
TEST(ComRuntime, ClassObjectServesOnlyTheApartmentThatRegisteredIt) {
  auto* classObject = new comtest::CountingClass();
  {
    ScopedComInit com(COINIT_APARTMENTTHREADED);
    ASSERT_EQ(com.result(), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(Register(classObject, &cookie), S_OK);
    EXPECT_EQ(Create(), E_OUTOFMEMORY);

    const struct {
      const char* name;
      DWORD model;
    } others[] = {
        {"another single-threaded apartment", COINIT_APARTMENTTHREADED},
        {"the multithreaded apartment", COINIT_MULTITHREADED},
    };
    for (const auto& other : others) {
      OnNewThread([&] {
        ScopedComInit there(other.model);
        ASSERT_EQ(there.result(), S_OK) << other.name;
        EXPECT_EQ(Create(), REGDB_E_CLASSNOTREG) << other.name;
        EXPECT_EQ(CoRevokeClassObject(cookie), RPC_E_WRONG_THREAD) << other.name;
      });
    }
    EXPECT_EQ(classObject->created, 1);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(Create(), REGDB_E_CLASSNOTREG);
  }
  EXPECT_EQ(classObject->references(), 1u);
  classObject->Release();
}

TEST(ComRuntime, MultithreadedRegistrationServesEveryThreadOfThatApartment) {
  auto* classObject = new comtest::CountingClass();
  {
    ScopedComInit com(COINIT_MULTITHREADED);
    ASSERT_EQ(com.result(), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(Register(classObject, &cookie), S_OK);
    OnNewThread([] {
      ScopedComInit there(COINIT_MULTITHREADED);
      EXPECT_EQ(Create(), E_OUTOFMEMORY);
    });
    OnNewThread([] {
      ScopedComInit there(COINIT_APARTMENTTHREADED);
      EXPECT_EQ(Create(), REGDB_E_CLASSNOTREG);
    });
    EXPECT_EQ(classObject->created, 1);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  }
  classObject->Release();
}

TEST(ComRuntime, EndOfTheApartmentRevokesItsClassObjects) {
  for (const DWORD model : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
    auto* classObject = new comtest::CountingClass();
    {
      ScopedComInit com(model);
      ASSERT_EQ(com.result(), S_OK) << model;
      DWORD cookie = 0;
      ASSERT_EQ(Register(classObject, &cookie), S_OK) << model;
      EXPECT_EQ(classObject->references(), 2u) << model;
    }
    EXPECT_EQ(classObject->references(), 1u) << model << ": the registration outlived its apartment";
    {
      ScopedComInit again(model);
      EXPECT_EQ(Create(), REGDB_E_CLASSNOTREG) << model;
    }
    classObject->Release();
  }
}

}  // namespace
