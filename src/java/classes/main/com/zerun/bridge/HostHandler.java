package com.zerun.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * The handler behind every listener the host implements: each call of an interface method goes to the
 * host's callable numbered {@code id}. The host forgets the callable when this handler is collected.
 */
public final class HostHandler implements InvocationHandler {
    private static final Object[] NO_ARGS = new Object[0];

    private final long id;
    private final String interfaceName;

    private HostHandler(long id, String interfaceName) {
        this.id = id;
        this.interfaceName = interfaceName;
    }

    /** A new proxy of {@code iface} whose calls reach the host's callable {@code id}. */
    public static Object create(Class<?> iface, long id) {
        return Proxy.newProxyInstance(
                iface.getClassLoader(), new Class<?>[] {iface}, new HostHandler(id, iface.getName()));
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "equals":
                    return proxy == args[0];
                case "hashCode":
                    return System.identityHashCode(proxy);
                default:
                    return "host listener " + id + " (" + interfaceName + ")";
            }
        }
        Object answer = call(id, method.getName(), args == null ? NO_ARGS : args);
        return adapt(answer, method.getReturnType());
    }

    @Override
    public String toString() {
        return "host listener " + id + " (" + interfaceName + ")";
    }

    /** What the host answered, as the method's result type wants it; its default when nothing. */
    private static Object adapt(Object answer, Class<?> type) {
        if (type == void.class) return null;
        if (!type.isPrimitive()) return answer;
        if (type == boolean.class) return answer instanceof Boolean ? answer : Boolean.FALSE;
        if (type == char.class) {
            return answer instanceof Number ? (char) ((Number) answer).intValue() : (char) 0;
        }
        Number n = answer instanceof Number ? (Number) answer : 0;
        if (type == int.class) return n.intValue();
        if (type == long.class) return n.longValue();
        if (type == double.class) return n.doubleValue();
        if (type == float.class) return n.floatValue();
        if (type == short.class) return n.shortValue();
        return n.byteValue();
    }

    private static native Object call(long id, String method, Object[] args);

    private static native void release(long id);

    @SuppressWarnings("deprecation")
    @Override
    protected void finalize() {
        release(id);
    }
}
