#!/usr/bin/env python3
"""Independent reference values for the numeric tests in tests/core.

Standard library only.  Every function here is written from the textbook
formula or by brute force (numerical integration, exact fractions,
bisection), not from the C++ code; run it to see the values the tests cite.
"""

# --- t, F and beta tails by Simpson integration of the densities ---
# Independent checks: t and F tails by numerical integration of the densities.
import math
from fractions import Fraction as Fr
def simpson(f,a,b,n=20000):
    h=(b-a)/n; s=f(a)+f(b)
    for i in range(1,n): s+=f(a+i*h)*(4 if i%2 else 2)
    return s*h/3
def tpdf(x,nu): return math.exp(math.lgamma((nu+1)/2)-math.lgamma(nu/2))/math.sqrt(nu*math.pi)*(1+x*x/nu)**(-(nu+1)/2)
def t2(nu,t):  # two-sided P(|T|>t) = 1 - 2*int_0^t
    return 1-2*simpson(lambda x:tpdf(x,nu),0,t)
for nu,t in [(1,1),(2,2),(3,2),(4,2),(5,2.571),(7,2),(10,2.5),(30,2.04)]:
    print('t',nu,t,'%.10f'%t2(nu,t))
def betapdf(x,a,b): return math.exp(math.lgamma(a+b)-math.lgamma(a)-math.lgamma(b)+(a-1)*math.log(x)+(b-1)*math.log(1-x)) if 0<x<1 else 0.0
def ibeta(x,a,b):
    # substitution x=u^2 style to tame endpoint singularities: integrate in u with x=u**k
    k=4.0
    return simpson(lambda u: betapdf(u**k,a,b)*k*u**(k-1) if u>0 else 0.0, 0, x**(1/k), 200000)
print('pbeta',ibeta(0.3,2,5), ibeta(0.7,2.5,1.5))
def fupper(d1,d2,F): return ibeta(d2/(d1*F+d2),d2/2,d1/2)
for d1,d2,F in [(2,2,3),(1,10,4.96),(3,12,2.5),(1,3,4.5),(4,3,1.875)]:
    print('F',d1,d2,F,'%.10f'%fupper(d1,d2,F))
print('lgamma',math.lgamma(0.5),math.lgamma(5),math.lgamma(10.3))

# --- least squares by the normal equations in exact fractions ---
# Independent least squares: normal equations solved exactly in fractions.
from fractions import Fraction as Fr
def solve(A,b):
    n=len(A); M=[row[:]+[bb] for row,bb in zip(A,b)]
    for c in range(n):
        p=next(r for r in range(c,n) if M[r][c]!=0); M[c],M[p]=M[p],M[c]
        for r in range(n):
            if r!=c and M[r][c]!=0:
                f=M[r][c]/M[c][c]; M[r]=[a-f*bq for a,bq in zip(M[r],M[c])]
    return [M[i][n]/M[i][i] for i in range(n)]
def fit(x,y,powers,D=0):
    x=[Fr(v) for v in x]; y=[Fr(v)-Fr(D) for v in y]
    A=[[sum(xi**(p+q) for xi in x) for q in powers] for p in powers]
    b=[sum(xi**p*yi for xi,yi in zip(x,y)) for p in powers]
    c=solve(A,b)
    fitted=[Fr(D)+sum(ci*xi**p for ci,p in zip(c,powers)) for xi in x]
    return c,fitted
def stats(x,y,powers,D,fixed,deg):
    c,f=fit(x,y,powers,D)
    N=len(x); yy=[Fr(v) for v in y]; my=sum(yy)/N
    # through a fixed intercept D the model's level is D, not the mean of y
    level=Fr(D) if fixed else my
    sse=sum((a-b)**2 for a,b in zip(yy,f)); ssr=sum((b-level)**2 for b in f)
    df=N-deg-(0 if fixed else 1)
    ms=sse/df
    sx=sum(Fr(v) for v in x); sx2=sum(Fr(v)**2 for v in x)
    seb=math.sqrt(ms/(sx2 if fixed else sx2-sx*sx/N))
    r2=1-sse/(sse+ssr)
    if df>0: r2=1-(1-r2)*(Fr(N,df) if fixed else Fr(N-1,df))
    # the overall F test of the regression on (deg, df) degrees of freedom
    print([float(v) for v in c],'MS',float(ms),'SEb',seb,'R2',float(r2),'SSE',float(sse),'SSR',float(ssr), 'Fstat', float(ssr/deg/ms), 'df',df, 't', float(c[0])/seb if fixed else None)
stats([1,2,3,4,5],[2,4,5,4,5],[0,1],0,False,1)
stats([1,2,3,4,5,6],[2,3,5,9,14,20],[0,1,2],0,False,2)
stats([1,2,3,4],[3,5,6,9],[1],1,True,1)
stats([1,2,3,4,5],[3,6,11,18,Fr(55,2)],[1,2],2,True,2)
stats([1,2,3,4,5,6,7],[1,3,2,5,7,6,9],[1,2,3],Fr(1,2),True,3)

# --- natural cubic spline, exact fractions (Burden & Faires, alg. 3.4) ---
# Natural cubic spline from the textbook (Burden & Faires alg. 3.4), exact fractions.
def natural(x,y):
    n=len(x); h=[x[i+1]-x[i] for i in range(n-1)]
    # unknowns M_0..M_{n-1}, M_0=M_{n-1}=0; solve dense
    A=[[Fr(0)]*n for _ in range(n)]; b=[Fr(0)]*n
    A[0][0]=1; A[n-1][n-1]=1
    for i in range(1,n-1):
        A[i][i-1]=h[i-1]; A[i][i]=2*(h[i-1]+h[i]); A[i][i+1]=h[i]
        b[i]=6*((y[i+1]-y[i])/h[i]-(y[i]-y[i-1])/h[i-1])
    return solve(A,b)
def ev(x,y,M,t,i):  # cubic of interval [x[i],x[i+1]]
    h=x[i+1]-x[i]; a=x[i+1]-t; b=t-x[i]
    return M[i]*a**3/(6*h)+M[i+1]*b**3/(6*h)+(y[i]/h-M[i]*h/6)*a+(y[i+1]/h-M[i+1]*h/6)*b
x=[Fr(1),Fr(2),Fr(3)]; y=[Fr(1),Fr(4),Fr(9)]; M=natural(x,y)
print(M, float(ev(x,y,M,Fr(3,2),0)), float(ev(x,y,M,Fr(5,2),1)))
x=[Fr(0),Fr(1),Fr(3),Fr(4)]; y=[Fr(0),Fr(2),Fr(1),Fr(3)]; M=natural(x,y)
print(M, float(ev(x,y,M,Fr(1,2),0)), float(ev(x,y,M,Fr(2),1)), float(ev(x,y,M,Fr(7,2),2)), float(ev(x,y,M,Fr(4),2)))
print('outside', float(ev(x,y,M,Fr(-1),0)), float(ev(x,y,M,Fr(5),2)), float(ev(x,y,M,Fr(6),2)))

# --- UTM ---
# Transverse Mercator by the Krueger n-series (Karney 2011, eqs. 35-36), and the
# meridian arc by numerical integration; independent of the Snyder power series.
a=6378137.0; ratio=0.996647189296811906; k0=0.9996
f=1-ratio; n=f/(2-f); e2=1-ratio*ratio; e=math.sqrt(e2)
A=a/(1+n)*(1+n**2/4+n**4/64+n**6/256)
al=[None,
 n/2-2*n**2/3+5*n**3/16+41*n**4/180-127*n**5/288+7891*n**6/37800,
 13*n**2/48-3*n**3/5+557*n**4/1440+281*n**5/630-1983433*n**6/1935360,
 61*n**3/240-103*n**4/140+15061*n**5/26880+167603*n**6/181440,
 49561*n**4/161280-179*n**5/168+6601661*n**6/7257600,
 34729*n**5/80640-3418889*n**6/1995840,
 212378941*n**6/319334400]
be=[None,
 n/2-2*n**2/3+37*n**3/96-n**4/360-81*n**5/512+96199*n**6/604800,
 n**2/48+n**3/15-437*n**4/1440+46*n**5/105-1118711*n**6/3870720,
 17*n**3/480-37*n**4/840-209*n**5/4480+5569*n**6/90720,
 4397*n**4/161280-11*n**5/504-830251*n**6/7257600,
 4583*n**5/161280-108847*n**6/3991680,
 20648693*n**6/638668800]
def zone(lon): return int(lon/6)+31 if lon>=0 else int((lon+180)/6)+1
def fwd(lat,lon):
    z=zone(lon); lam=math.radians(lon-(z*6-183)); phi=math.radians(lat)
    t=math.sinh(math.atanh(math.sin(phi))-e*math.atanh(e*math.sin(phi)))
    xi=math.atan2(t,math.cos(lam)); eta=math.atanh(math.sin(lam)/math.sqrt(1+t*t))
    X=xi+sum(al[j]*math.sin(2*j*xi)*math.cosh(2*j*eta) for j in range(1,7))
    Y=eta+sum(al[j]*math.cos(2*j*xi)*math.sinh(2*j*eta) for j in range(1,7))
    N=k0*A*X; E=500000+k0*A*Y
    if lat<0: N+=10000000
    return z,E,N
def inv(z,north,E,N):
    if not north: N=10000000-N
    xi=N/(k0*A); eta=(E-500000)/(k0*A)
    xp=xi-sum(be[j]*math.sin(2*j*xi)*math.cosh(2*j*eta) for j in range(1,7))
    yp=eta-sum(be[j]*math.cos(2*j*xi)*math.sinh(2*j*eta) for j in range(1,7))
    tau_p=math.sin(xp)/math.sqrt(math.sinh(yp)**2+math.cos(xp)**2)
    lam=math.atan2(math.sinh(yp),math.cos(xp))
    tau=tau_p
    for _ in range(20):
        sig=math.sinh(e*math.atanh(e*tau/math.sqrt(1+tau*tau)))
        tp=tau*math.sqrt(1+sig*sig)-sig*math.sqrt(1+tau*tau)
        tau+= (tau_p-tp)/((1+(1-e2)*tau*tau)/((1-e2)*math.sqrt(1+tp*tp)*math.sqrt(1+tau*tau)))*math.sqrt(1+tp*tp)/math.sqrt(1+tau*tau) if False else (tau_p-tp)*(1+(1-e2)*tau*tau)/((1-e2)*math.sqrt((1+tp*tp)*(1+tau*tau)))
    return math.degrees(math.atan(tau)), z*6-183+math.degrees(lam)
def arc(lat):  # meridian arc by Simpson integration of a(1-e2)/(1-e2 sin^2)^1.5
    phi=math.radians(lat); n_=20000; h=phi/n_
    g=lambda p: a*(1-e2)/(1-e2*math.sin(p)**2)**1.5
    s=g(0)+g(phi)+sum(g(i*h)*(4 if i%2 else 2) for i in range(1,n_))
    return s*h/3
for lat,lon in [(10,3),(-10,3),(45,7.5),(0,0)]:
    z,E,N=fwd(lat,lon); print(lat,lon,z,'%.4f %.4f'%(E,N))
print('arc10*k0', k0*arc(10))
print(inv(31,False,500000,8894587.509))
for lat,lon in [(52,0.1),(60,5.9),(-33.9,18.4)]:
    z,E,N=fwd(lat,lon); print(lat,lon,z,'%.4f %.4f'%(E,N), inv(z,lat>=0,E,N))

# --- seawater, thermistor, growth, curves ---
# PSS-78 (UNESCO 1983 Tech. Pap. Mar. Sci. 44)
a=[0.0080,-0.1692,25.3851,14.0941,-7.0261,2.7081]; b=[0.0005,-0.0056,-0.0066,-0.0375,0.0636,-0.0144]
def parts(T,P):
    rt=0.6766097+0.0200564*T+1.104259e-4*T**2-6.9698e-7*T**3+1.0031e-9*T**4
    A=0.4215-0.003107*T; B=1+0.03426*T+4.464e-4*T**2; Cp=P*(2.070e-5-6.370e-10*P+3.989e-15*P*P)
    return rt,A,B,Cp
def sal_R(R,T,P):
    rt,A,B,Cp=parts(T,P); Rp=1+Cp/(A*R+B); Rt=R/(Rp*rt); X=math.sqrt(abs(Rt)); dT=T-15
    return sum(a[j]*X**j for j in range(6))+dT/(1+0.0162*dT)*sum(b[j]*X**j for j in range(6))
def R_of_S(S,T,P):  # bisection on R (independent of the Newton iteration)
    lo,hi=1e-6,5.0
    for _ in range(200):
        m=(lo+hi)/2
        if sal_R(m,T,P)<S: lo=m
        else: hi=m
    return (lo+hi)/2
print('S(1.888091,40,10000)',sal_R(1.888091,40,10000),' S(1,15,0)',sal_R(1.0,15,0))
print('R(40,40,10000)',R_of_S(40,40,10000),'C',42.914*R_of_S(40,40,10000))
def cellfac(T,P): return 1-(T-15)*6.5e-6+P*1.5e-8
print('kind2 C', 42.914*R_of_S(40,40,10000)/cellfac(40,10000))
print('cell S(T40,C81.0255372,P10000)', sal_R(81.0255372/42.914*cellfac(40,10000),40,10000))
# Sound speed UNESCO 1983 (Chen & Millero 1977), P in bar
def poly(c,x): return sum(ci*x**i for i,ci in enumerate(c))
def ss(S,T,P):
    P=P/10
    Cw=poly([poly([1402.388,5.03711,-5.80852e-2,3.3420e-4,-1.47800e-6,3.1464e-9],T),
             poly([0.153563,6.8982e-4,-8.1788e-6,1.3621e-7,-6.1185e-10],T),
             poly([3.1260e-5,-1.7107e-6,2.5974e-8,-2.5335e-10,1.0405e-12],T),
             poly([-9.7729e-9,3.8504e-10,-2.3643e-12],T)],P)
    A=poly([poly([1.389,-1.262e-2,7.164e-5,2.006e-6,-3.21e-8],T),poly([9.4742e-5,-1.2580e-5,-6.4885e-8,1.0507e-8,-2.0122e-10],T),
            poly([-3.9064e-7,9.1041e-9,-1.6002e-10,7.988e-12],T),poly([1.100e-10,6.649e-12,-3.389e-13],T)],P)
    B=-1.922e-2-4.42e-5*T+(7.3637e-5+1.7945e-7*T)*P
    D=1.727e-3-7.9836e-6*P
    return Cw+A*S+B*S**1.5+D*S*S
print('ss',ss(40,40,10000),ss(0,0,0))
# Steinhart-Hart
def sh3(A,B,C,R): L=math.log(R); return 1/(A+B*L+C*L**3)-273.15
print('sh3',sh3(1.129148e-3,2.34125e-4,8.76741e-8,10000),sh3(1.129148e-3,2.34125e-4,8.76741e-8,5000))
# VBGF
tp=6.28318530717958
# seasonal (Somers 1988): S(t0) is subtracted, so that the length at t0 is 0
def vb(T,Li,K,T0,C,WP):
    S=lambda u: C*K/tp*math.sin(tp*(u-WP+0.5))
    return Li*(1-math.exp(-(K*(T-T0)+S(T)-S(T0))))
print('vb',vb(2,100,0.5,0,0,0),vb(1.25,100,0.5,0,1,0.5),vb(3,80,0.3,-0.5,0.5,0.2))
print('gt',math.log(80/40)/0.5,'ls',-math.log(0.02)/0.5+0.5,-math.log(0.02)/0.3+0.5)
# bell curves
def nc(m,s,x): return max(math.exp(-(x-m)**2/(2*s*s))/(s*2.5066),1e-6)
def sk(m,s,k,x):
    d=x-m; return max(math.exp(-d*d/(2*s*s))/(s*2.5066)*(1-math.sqrt(s**3)*k/2*(d/s-d**3/(3*s**3))),1e-6)
print('nc',nc(0,1,0),nc(0,1,1),nc(10,2,13),nc(0,1,10),'sk',sk(0,1,1,1),sk(0,1,0.5,-1))
print('logistic',200/(1+math.exp(10-0.5*24)), 'logc',1+2*math.log(1.5e-45), 'exp',2*math.exp(1))
x=[2,4,6];y=[1,2,4];r=sum(x)/sum(y);print('ratio sd',math.sqrt(sum((xi-r*yi)**2 for xi,yi in zip(x,y))/2)/(sum(y)/3))
print('shannon',-0.5*math.log(0.5), 'safeln', math.log(1.5e-45), math.log(1.6e308), math.log10(1.6e308))

# --- the truncated UTM series (Snyder 1987, eqs. 3-21, 8-9, 8-10) ---
def snyder(lat,lon,cm):
    a=6378137.0; k0=0.9996; r=0.996647189296811906; e2s=1-r*r; ep2=e2s/(1-e2s)
    def M(p):
        return a*((1-e2s/4-3*e2s**2/64-5*e2s**3/256)*p-(3*e2s/8+3*e2s**2/32+45*e2s**3/1024)*math.sin(2*p)+(15*e2s**2/256+45*e2s**3/1024)*math.sin(4*p)-(35*e2s**3/3072)*math.sin(6*p))
    p=math.radians(lat); N=a/math.sqrt(1-e2s*math.sin(p)**2); T=math.tan(p)**2; C=ep2*math.cos(p)**2; A=math.radians(lon-cm)*math.cos(p)
    x=k0*N*(A+(1-T+C)*A**3/6); y=k0*(M(p)+N*math.tan(p)*(A*A/2+(5-T+9*C+4*C*C)*A**4/24))
    return 500000+x,y
print('snyder (45,7.5)',snyder(45,7.5,9),' (0,0)',snyder(0,0,3))
print('F(5,3,1219.647)', '%.6e'%fupper(5,3,1219.6470588235295), ' t(3,21.544)', '%.8e'%t2(3,21.54397496152595))
print('t(1001,1.96)', '%.10f'%t2(1001,1.96), ' t(1000,1.96)', '%.10f'%t2(1000,1.96))
