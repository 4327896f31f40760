#include "systemcas.h"

#include <windows.h>
#include <wincrypt.h>

#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

// The TLS library looks for authorities in files that Windows does not
// have: the client gets a context of its own that holds the system's root
// store and checks the broker's certificate and name itself, as the
// library's own context would.
bool useSystemCas(mosquitto* pMosq, const std::string& sHost)
{
    SSL_CTX* pContext = SSL_CTX_new(TLS_client_method());
    if (!pContext)
        return false;
    HCERTSTORE hStore = CertOpenSystemStoreW(0, L"ROOT");
    if (!hStore) {
        SSL_CTX_free(pContext);
        return false;
    }
    X509_STORE* pTrusted = SSL_CTX_get_cert_store(pContext);
    for (PCCERT_CONTEXT pCert = CertEnumCertificatesInStore(hStore, nullptr); pCert;
         pCert = CertEnumCertificatesInStore(hStore, pCert)) {
        const unsigned char* pBytes = pCert->pbCertEncoded;
        if (X509* pX509 = d2i_X509(nullptr, &pBytes, static_cast<long>(pCert->cbCertEncoded))) {
            X509_STORE_add_cert(pTrusted, pX509);
            X509_free(pX509);
        }
    }
    CertCloseStore(hStore, 0);
    SSL_CTX_set_verify(pContext, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* pParam = SSL_CTX_get0_param(pContext);
    // An address is checked as one, a name as a name.
    if (X509_VERIFY_PARAM_set1_ip_asc(pParam, sHost.c_str()) != 1)
        X509_VERIFY_PARAM_set1_host(pParam, sHost.c_str(), 0);
    // The client takes a reference of its own.
    const bool bTaken = mosquitto_void_option(pMosq, MOSQ_OPT_SSL_CTX, pContext) == MOSQ_ERR_SUCCESS &&
                        mosquitto_int_option(pMosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0) ==
                            MOSQ_ERR_SUCCESS;
    SSL_CTX_free(pContext);
    return bTaken;
}
