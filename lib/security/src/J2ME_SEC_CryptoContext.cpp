/*
 * Sets up the toolkit session in the constructor and tears it down in the destructor, so that a
 * context on the stack holds its memory for exactly as long as its scope lasts.
 */
#include "J2ME_SEC_CryptoContext.h"

#include "platform/J2ME_VEXU_Results.h"
#include "zuvuzaruz.h"

#include <cstdlib>

J2ME_SEC_CryptoContext::J2ME_SEC_CryptoContext()
    : tlsContext(nullptr), sslPlusContext(nullptr)
{
    init();
}

J2ME_SEC_CryptoContext::~J2ME_SEC_CryptoContext()
{
    if (tlsContext != nullptr) {
        // The toolkit has to finish with the block's content before the memory under it is freed.
        TLSDeleteContext(tlsContext);
        std::free(tlsContext);
    }
    tlsContext = nullptr;
    sslPlusContext = nullptr;
}

int J2ME_SEC_CryptoContext::init()
{
    if (tlsContext != nullptr)
        return 0;
    const int size = TLSContextSize(0);
    if (size < 1)
        return J2ME_VEXU_ERR_FAILED;
    tlsContext = std::malloc(static_cast<size_t>(size));
    if (tlsContext == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    const int tls = TLSInitContext(tlsContext, 0, 0, -1);
    const int plus = tkt_GetSSLPlusContext(0, &sslPlusContext, 0, -1);
    return tls == 0 && plus == 0 ? 0 : J2ME_VEXU_ERR_FAILED;
}
